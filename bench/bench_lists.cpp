// The widget library's lists under load: the sortable list sorting 5,000 rows by its address
// column and by a text column (with renumbering), against std::sort of the same texts with the
// same comparison; and the check-box list's header toggling 2,000 rows (with the bookkeeping and
// one message per row) against the same check states set on a plain QTreeWidget.
#include "Style/CCheckListCtrl.h"
#include "Style/CSortListCtrl.h"
#include "Style/ListText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Two widget operations are each paired with a bare counterpart on equal data. The sort pair gets
// its column as the benchmark argument and its rows from the same seeded generator; the toggle
// pair flips the same number of rows back and forth. Lists are filled before the timed loop, so
// only the sorting or toggling is measured.
constexpr int kSortRows = 5000;
constexpr int kToggleRows = 2000;

// Row 0 reads "1", "Camera N", "NVR" and a dotted address; every third row is an NVR.
// bounded(256u) stops at 255, so each part is a valid address byte.
QStringList RowTexts(int i, QRandomGenerator& random) {
    const quint32 a = random.bounded(256u), b = random.bounded(256u), c = random.bounded(256u), d = random.bounded(256u);
    return {QString::number(i + 1), QStringLiteral("Camera %1").arg(random.bounded(100000u)),
            i % 3 ? QStringLiteral("IPC") : QStringLiteral("NVR"), QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d)};
}

std::vector<QStringList> Rows() {
    // The fixed seed makes every call return identical rows, which is what lets the two sort
    // benchmarks be compared.
    QRandomGenerator random(42);
    std::vector<QStringList> rows;
    for (int i = 0; i < kSortRows; ++i) rows.push_back(RowTexts(i, random));
    return rows;
}

void BM_SortListColumn(benchmark::State& state) {
    const int column = int(state.range(0));
    CSortListCtrl list;
    list.SetHeadings(QStringLiteral("No.,40;Name,100;Kind,60;Address,120"));
    for (const QStringList& row : Rows()) list.AddItem(row);
    for (auto _ : state) list.OnColumnClick(column);  // alternates ascending and descending
    state.counters["rows"] = list.topLevelItemCount();
}

void BM_StdSortSameTexts(benchmark::State& state) {
    const int column = int(state.range(0));
    std::vector<QString> texts;
    for (const QStringList& row : Rows()) texts.push_back(row[column]);
    // The vector keeps its order between iterations, so the direction has to flip as the list's
    // does; otherwise every pass after the first would sort texts already in order.
    bool ascending = true;
    for (auto _ : state) {
        std::stable_sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
            // Builds a three-way result from the keys: -1 when a is smaller, otherwise the
            // comparison gives 1 for larger and 0 for equal.
            const int order = column == CSortListCtrl::kAddressColumn
                                  ? (AddressSortKey(a) < AddressSortKey(b) ? -1 : AddressSortKey(a) > AddressSortKey(b))
                                  : QString::localeAwareCompare(a, b);
            // Descending negates the order instead of the answer, so equal texts give false both
            // ways, as stable_sort requires of its comparison.
            return (ascending ? order : -order) < 0;
        });
        ascending = !ascending;
        benchmark::DoNotOptimize(texts.data());
    }
}

void BM_CheckListHeaderToggle(benchmark::State& state) {
    QWidget host;
    auto* list = new CCheckListCtrl(&host, 1);
    list->SetHeadings(QStringLiteral("Channel,100;Device,100"));
    for (int i = 0; i < kToggleRows; ++i) list->AddRow({QString::number(i), QStringLiteral("dev")});
    list->Init();
    for (auto _ : state) {
        list->Header()->OnItemClick(0);
        state.PauseTiming();  // the host's handling of the messages is not the list's work
        // No event loop runs here, so messages posted to the host would pile up from one iteration
        // to the next.
        QCoreApplication::removePostedEvents(&host);
        state.ResumeTiming();
    }
}

void BM_PlainTreeSameStates(benchmark::State& state) {
    QTreeWidget tree;
    tree.setColumnCount(2);
    for (int i = 0; i < kToggleRows; ++i) {
        auto* item = new QTreeWidgetItem(QStringList{QString::number(i), QStringLiteral("dev")});
        item->setCheckState(0, Qt::Unchecked);
        tree.addTopLevelItem(item);
    }
    // Flipped on every pass because Qt returns early when an item already has the state being set,
    // and the loop would then measure nothing.
    bool checked = false;
    for (auto _ : state) {
        checked = !checked;
        for (int row = 0; row < tree.topLevelItemCount(); ++row)
            tree.topLevelItem(row)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace

// The argument is the column index in RowTexts: 3 is the address, 1 the name. Both sort benchmarks
// need the same arguments to be comparable.
BENCHMARK(BM_SortListColumn)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortSameTexts)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckListHeaderToggle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTreeSameStates)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin while it is constructed; a
    // value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
