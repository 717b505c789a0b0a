// The live alarm list under a burst: 10,000 alarms added to the shown list (the view painted
// once the burst is handled), and one filter change over the full store of 10,000 records.
// Baseline in the same run: the same 10,000 rows inserted on top of a shown plain QTreeWidget.
#include "foundation/TextTable.h"
#include "foundation/TextTableFile.h"
#include "platform/ProgramDir.h"
#include "shell/alarms/TAlarmRecordDlg.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

constexpr int kAlarms = 10000;
constexpr int kTypes[] = {ALARM_MOTION, ALARM_VIDEO_LOST, ALARM_INPUT, ALARM_MOTION};

_tagALARM_UINT AlarmNumber(int i) {
    _tagALARM_UINT a;
    a.time = 1700000000 + i / 3;  // several alarms share a second
    a.AlarmType = kTypes[i % 4];
    a.UserName = QStringLiteral("admin");
    a.Source = QStringLiteral("192.168.1.%1_8000_ch%2").arg(i % 250).arg(i % 16 + 1, 2, 10, QChar('0'));
    a.AlarmTypeText = QStringLiteral("Motion detection");
    return a;
}

const std::vector<_tagALARM_UINT>& Alarms() {
    static const std::vector<_tagALARM_UINT> alarms = [] {
        std::vector<_tagALARM_UINT> all;
        for (int i = 0; i < kAlarms; ++i) all.push_back(AlarmNumber(i));
        return all;
    }();
    return alarms;
}

long ResidentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void BM_AlarmListBurst(benchmark::State& state) {
    TAlarmRecordDlg list(nullptr);
    list.show();
    QApplication::processEvents();
    for (auto _ : state) {
        for (const _tagALARM_UINT& alarm : Alarms()) list.AddAlarmRecord(&alarm);
        QApplication::processEvents();  // the view paints what the burst left
    }
    state.counters["rows"] = list.Rows().RowCount();
    state.counters["kept"] = double(list.Store().Size());
}

void BM_PlainTreeWidgetInsert(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<QTreeWidget>();
        tree->setColumnCount(5);
        tree->show();
        QApplication::processEvents();
        state.ResumeTiming();
        int number = 0;
        for (const _tagALARM_UINT& alarm : Alarms()) {
            auto* item = new QTreeWidgetItem({QString::asprintf("%5d", ++number), AlarmLocalTimeText(alarm.time),
                                              alarm.UserName, alarm.AlarmTypeText, alarm.Source});
            tree->insertTopLevelItem(0, item);
        }
        QApplication::processEvents();
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}

void BM_FilterChangeOverFullStore(benchmark::State& state) {
    TAlarmRecordDlg list(nullptr);
    for (const _tagALARM_UINT& alarm : Alarms()) list.AddAlarmRecord(&alarm);
    list.show();
    QApplication::processEvents();
    int type = 0;
    for (auto _ : state) {
        type = type == ALARM_VIDEO_LOST ? ALARM_MOTION : ALARM_VIDEO_LOST;
        list.ApplyFilter(type);
        QApplication::processEvents();
    }
    state.counters["kept"] = double(list.Store().Size());
}

// Memory after a first and a tenth burst of 10,000 alarms: the list keeps only the newest.
void BM_MemoryOverTenBursts(benchmark::State& state) {
    for (auto _ : state) {
        TAlarmRecordDlg list(nullptr);
        list.show();
        long afterFirst = 0;
        for (int burst = 0; burst < 10; ++burst) {
            for (const _tagALARM_UINT& alarm : Alarms()) list.AddAlarmRecord(&alarm);
            QApplication::processEvents();
            if (burst == 0) afterFirst = ResidentKiB();
        }
        state.counters["growth_KiB"] = double(ResidentKiB() - afterFirst);
        state.counters["kept"] = double(list.Store().Size());
    }
}

}  // namespace

BENCHMARK(BM_AlarmListBurst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTreeWidgetInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterChangeOverFullStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryOverTenBursts)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The shipped texts give the list its columns.
    SetProgramDirOverride(QStringLiteral(VANTREL_SOURCE_DIR "/data/"));
    g_UiTextTable.Load();
    SetUiLanguage(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
