#include "localplay/TLogDlg.h"

#include "Style/SkinLook.h"
#include "Style/CColorStatic.h"
#include "Style/CPngButton.h"
#include "Style/SkinPaths.h"
#include "Style/WholeItemText.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "foundation/DialogUnits.h"
#include "foundation/EventTextTable.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "localplay/LogRowModel.h"
#include "localplay/LogRowReader.h"

#include <QtCore/QDateTime>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QTreeWidget>

namespace {

// The template's 634 x 365 dialog units at the classic dialog font: taken as pixels, the labels,
// pickers and the list's columns did not fit.
const QSize kDialogSize = FixedDialogUnitRect(0, 0, 634, 365).size();
constexpr int kMargin = 5;
constexpr int kTreeWidth = 250;
constexpr int kCriteriaBottom = 120;
const QString kLabelText = QStringLiteral("color: #1E2A36; background: transparent;");

QString EventText(const LanguageTexts& texts) {
    std::string text;
    CopyCurrentLanguageText(texts, text);
    return QString::fromStdString(text);
}

// ui-text-ids: 10292
void Notice(int textCode) { MyMessageBox(GetLangText(textCode), GetLangText(10292), MB_OK, nullptr).DoModal(); }

QString TimeText(const QDate& date, const QTime& time) {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(), time.hour(),
                             time.minute(), time.second());
}

LogDialogRunner& Runner() {
    static LogDialogRunner runner;
    return runner;
}

}  // namespace

void SetLogDialogRunner(LogDialogRunner runner) { Runner() = std::move(runner); }

void RunLogQueryDialog(const LogQueryUser& user) {
    // A new dialog for every opening, without a parent.
    TLogDlg dialog(user, nullptr);
    if (Runner()) Runner()(dialog);
    else dialog.exec();
}

// ui-text-ids: 10999, 10220, 10221, 11021, 11156, 11155, 11022, 10019
TLogDlg::TLogDlg(const LogQueryUser& user, QWidget* parent) : TBaseDialog(parent), m_user(user) {
    setObjectName(QStringLiteral("TLogDlg"));
    resize(kDialogSize);
    m_title = CColorStatic::Create(this, GetLangText(10999), kSkinTitleColour);
    m_title->setGeometry(FixedDialogUnitRect(20, 3, 106, 13));
    m_close = new CPngButton(this);
    m_close->setObjectName(QStringLiteral("1581"));
    m_close->move(FixedDialogUnitRect(614, 3, 20, 14).topLeft());
    m_close->LoadImage(SkinFile(QStringLiteral("vista\\close.png")));
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    m_criteria = new QGroupBox(this);
    m_startLabel = new QLabel(GetLangText(10220), this);
    m_startLabel->setGeometry(FixedDialogUnitRect(24, 35, 49, 8));
    m_endLabel = new QLabel(GetLangText(10221), this);
    m_endLabel->setGeometry(FixedDialogUnitRect(269, 35, 41, 8));
    m_hostLabel = new QLabel(GetLangText(11156), this);
    m_hostLabel->setGeometry(FixedDialogUnitRect(24, 53, 50, 8));
    for (QLabel* label : {m_startLabel, m_endLabel, m_hostLabel}) label->setStyleSheet(kLabelText);
    m_startDate = new QDateEdit(this);
    m_startDate->setGeometry(FixedDialogUnitRect(78, 32, 74, 15));
    m_startTime = new QTimeEdit(this);
    m_startTime->setGeometry(FixedDialogUnitRect(166, 32, 74, 15));
    m_endDate = new QDateEdit(this);
    m_endDate->setGeometry(FixedDialogUnitRect(331, 31, 74, 15));
    m_endTime = new QTimeEdit(this);
    m_endTime->setGeometry(FixedDialogUnitRect(420, 31, 74, 15));
    for (QTimeEdit* time : {m_startTime, m_endTime}) time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    for (QDateEdit* date : {m_startDate, m_endDate}) date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_hosts = new QComboBox(this);
    m_hosts->setObjectName(QStringLiteral("16107"));
    m_hosts->setGeometry(FixedDialogUnitRect(78, 52, 416, 13));  // the closed list's height
    m_search = new QPushButton(GetLangText(11021), this);
    m_search->setObjectName(QStringLiteral("1077"));
    m_search->setGeometry(FixedDialogUnitRect(518, 33, 86, 34));
    m_search->setAutoDefault(false);
    connect(m_search, &QPushButton::clicked, this, &TLogDlg::OnSearch);

    m_rows = new LogRowModel(this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("1321"));
    m_list->setModel(m_rows);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(18);
    m_list->setWordWrap(false);
    ShowWholeItemTexts(*m_list);  // a long detail is cut in the middle and read whole under the pointer
    InsertColumns(GetLangText(10019));

    m_tree = new QTreeWidget(this);
    ShowWholeItemTexts(*m_tree);
    m_tree->setObjectName(QStringLiteral("1320"));
    m_tree->setHeaderHidden(true);
    // The kinds stand three levels deep in a narrow tree: smaller steps, and none for the one root
    // (it is never folded), leave their names room to be read whole (German's "Aufnahmelaufwerk
    // gewechselt" was cut at the usual steps).
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(14);
    m_tree->viewport()->installEventFilter(this);
    m_root = new QTreeWidgetItem(m_tree, QStringList(GetLangText(11022)));
    // The root heads the kinds; it is no kind of its own and cannot be chosen.
    m_root->setFlags(m_root->flags() & ~Qt::ItemIsSelectable);
    FillKindTree(m_root, 0);
    m_tree->expandAll();

    m_hosts->addItem(GetLangText(11155));
    m_hosts->setCurrentIndex(0);
    FillHostList();

    m_reader = new LogRowReader(this);
    // The list asks for more as it is scrolled to the end of what is read.
    m_rows->canFetch = [this] { return m_reader->IsReading(); };
    m_rows->fetch = [this] { m_reader->WantRows(m_rows->rowCount() + LogRowReader::kWindowRows); };
    m_reader->onRows = [this](std::vector<LogRow>&& rows, const LogSliceBounds& slice) {
        m_rows->Append(std::move(rows), slice);
        WidenShortColumns();
    };
    // The list holds a window of the rows read: those it scrolls back to are read again.
    m_rows->readBack = [this](const LogSliceBounds& slice, int offset, int count, std::vector<LogRow>* rows) {
        QString error;
        return m_reader->ReadRows(slice, offset, count, rows, &error);
    };
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &TLogDlg::ShowVisibleRows);
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, &TLogDlg::ShowVisibleRows);
    // ui-text-ids: 10871, 10122
    m_reader->onDone = [this](int rows, const QString& error) {
        if (!error.isEmpty()) MyMessageBox(error, GetLangText(10122), MB_OK, nullptr).DoModal();
        else if (rows == 0) Notice(10871);
    };
    ResetTimeRange();
}

TLogDlg::~TLogDlg() = default;

bool TLogDlg::InsertColumns(const QString& columnsText) {
    const std::vector<ListColumn> columns = ParseListColumns(columnsText);
    m_rows->SetColumns(columns);
    for (int i = 0; i < int(columns.size()); ++i) m_list->setColumnWidth(i, columns[size_t(i)].width);
    return true;
}

void TLogDlg::ShowVisibleRows() {
    const int first = m_list->rowAt(0);
    if (first < 0) return;
    const int last = m_list->rowAt(m_list->viewport()->height() - 1);
    m_rows->ShowRows(first, last < 0 ? m_rows->rowCount() - 1 : last);
}

void TLogDlg::WidenShortColumns() {
    // Every column but the details holds a short text (a time, a name, a kind) that is read whole:
    // a column the language's heading made narrower than its rows grows to them.
    for (int column = 0; column + 1 < m_rows->columnCount(); ++column) {
        const int given = m_list->columnWidth(column);
        m_list->resizeColumnToContents(column);
        if (m_list->columnWidth(column) < given) m_list->setColumnWidth(column, given);
    }
}

void TLogDlg::FillKindTree(QTreeWidgetItem* parent, int group) {
    for (const auto& [code, info] : g_EventTextTable.Items()) {
        if (info.category != group) continue;
        auto* item = new QTreeWidgetItem(parent, QStringList(EventText(info.texts)));
        item->setData(0, Qt::UserRole, code);
        FillSubKinds(item, code);
    }
}

void TLogDlg::FillSubKinds(QTreeWidgetItem* item, int code) {
    // A group shows the hundred codes from group x 10000 on.
    for (const auto& [member, info] : g_EventTextTable.Items()) {
        if (info.category != code || member >= code * 10000 + 100) continue;
        auto* child = new QTreeWidgetItem(item, QStringList(EventText(info.texts)));
        child->setData(0, Qt::UserRole, member);
    }
}

void TLogDlg::FillHostList() {
    if (!g_pDeviceCache) return;
    std::vector<CIDevice*> objects;
    if (g_pDeviceCache->GetAllDevices(4, objects) <= 0) return;
    for (CIDevice* object : objects) {
        // A channel shows its device's address and port.
        CIDevice* device = object->GetParent() ? object->GetParent() : object;
        m_hosts->addItem(QString::asprintf("%s(%s_%d)", qPrintable(object->GetName()), qPrintable(device->GetIP()),
                                           device->GetPort()));
    }
}

QTreeWidgetItem* TLogDlg::KindItem(int code) const {
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it) != m_root && (*it)->data(0, Qt::UserRole).toInt() == code) return *it;
    return nullptr;
}

void TLogDlg::ResetTimeRange() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime start = now.addSecs(-3600);
    m_startDate->setDate(start.date());
    m_startTime->setTime(start.time());
    m_endDate->setDate(now.date());
    m_endTime->setTime(now.time());
}

QString TLogDlg::StartText() const { return TimeText(m_startDate->date(), m_startTime->time()); }
QString TLogDlg::EndText() const { return TimeText(m_endDate->date(), m_endTime->time()); }

bool TLogDlg::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_tree->viewport()) {
        // Only mouse hits choose a kind; the keyboard moves the selection alone.
        if (e->type() == QEvent::MouseButtonRelease) {
            ClickKind(static_cast<QMouseEvent*>(e)->position().toPoint(), false);
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            ClickKind(static_cast<QMouseEvent*>(e)->position().toPoint(), true);
            return true;  // the tree's own double click would fold the item
        }
    }
    return TBaseDialog::eventFilter(watched, e);
}

// ui-text-ids: 11034
void TLogDlg::ClickKind(const QPoint& at, bool doubleClick) {
    QTreeWidgetItem* clicked = m_tree->itemAt(at);
    if (!clicked || clicked == m_root) return;  // a heading, not a kind: the choice stays
    m_chosen = clicked;
    m_tree->setCurrentItem(m_chosen);
    if (doubleClick) QueryChosenKind();  // a double click asks no order of the times
}

// ui-text-ids: 11033
void TLogDlg::OnSearch() {
    if (!m_chosen) {
        Notice(11034);
        return;
    }
    if (EndText() < StartText()) {
        Notice(11033);
        return;
    }
    QueryChosenKind();
}

void TLogDlg::QueryChosenKind() { Query(m_chosen->data(0, Qt::UserRole).toInt()); }

// ui-text-ids: 10122
void TLogDlg::Query(int code) {
    m_reader->Stop();
    m_rows->Clear();
    LogQueryRequest request;
    request.code = code;
    request.userLevel = m_user.userLevel;
    request.userId = m_user.userId;
    request.start = StartText();
    request.end = EndText();
    request.hostChosen = m_hosts->currentIndex() > 0;
    if (request.hostChosen) ExtractHostKey(m_hosts->currentText(), request.hostKey);
    // Rows still queued for the log writer (an alarm of a moment ago) are part of the answer.
    LogServer().Flush();
    QString error;
    if (!m_reader->Start(BuildLogQuery(request), &error))
        MyMessageBox(error, GetLangText(10122), MB_OK, nullptr).DoModal();
}

bool TLogDlg::IsReading() const { return m_reader->IsReading(); }

void TLogDlg::FinishReading() { m_reader->ReadToEnd(); }

void TLogDlg::resizeEvent(QResizeEvent* e) {
    TBaseDialog::resizeEvent(e);
    if (!m_list) return;
    const QRect inner = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // The criteria frame starts under the title: its top line ran through the title's text.
    m_criteria->setGeometry(QRect(QPoint(inner.left(), m_title->geometry().bottom() + 2), QPoint(inner.right(), kCriteriaBottom)));
    m_criteria->lower();
    m_tree->setGeometry(QRect(QPoint(inner.left(), 125), QPoint(inner.left() + kTreeWidth - 1, inner.bottom())));
    m_list->setGeometry(QRect(QPoint(inner.left() + 255, 125), inner.bottomRight()));
    ShowVisibleRows();
}

void TLogDlg::showEvent(QShowEvent* e) {
    ResetTimeRange();  // every opening starts with the last hour
    TBaseDialog::showEvent(e);
}

void TLogDlg::hideEvent(QHideEvent* e) {
    m_reader->Stop();
    m_rows->Clear();
    m_chosen = nullptr;
    TBaseDialog::hideEvent(e);
}
