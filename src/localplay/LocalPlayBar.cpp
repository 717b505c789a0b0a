/*
 * Lets the user choose recordings for local playback and hands them to the selected player window.
 * A search takes device, day, kind and drives from the controls and runs in that window's own
 * searcher. Its progress comes back as posted messages: begin clears the window's row in the time
 * bar, a result adds to it, and end sorts and plays it. A file opened by hand skips the search and
 * fills the row directly. While a window's m_bSearching flag is set, another press on search
 * cancels instead of starting.
 */
#include "LocalPlayBar.h"

#include "platform/Drives.h"

#include "LocalRecordNames.h"
#include "TLocalPlayMngDlg.h"

#include "Style/CCalendarWnd.h"
#include "Style/CColorSelectComboBox.h"
#include "Style/CPngButton.h"
#include "Style/ColorRef.h"
#include "Style/SkinPaths.h"
#include "devices/CIDevice.h"
#include "devices/TSearchFile.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "platform/CodePage.h"
#include "platform/Trace.h"

#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidget>
#include <algorithm>

namespace {

constexpr int kKindChannel = 2;
// The skin's dark blue: its white texts and the calendar's white days need the darker shade to
// read well (white on the lighter accent blue reaches only 3.8:1).
constexpr COLORREF kBackground = 0x8A4F0B;

// A static inside the function is built on first use, so it is ready however early it is asked
// for; all bars share it.
LocalPlayBar::OpenFileFunction& OpenFileSeam() {
    static LocalPlayBar::OpenFileFunction function;
    return function;
}

// A function set through SetOpenFileFunction answers in place of the dialog. From either source,
// an empty string means that nothing was chosen.
QString AskForFile() {
    if (const auto& seam = OpenFileSeam()) return seam();
    return QFileDialog::getOpenFileName(nullptr, QString(), QString(),
                                        QStringLiteral("(*.avi) (*avi);;ALL(*.*) (*.*)"));
}

void Tell(int text, int caption) { MyMessageBox(GetLangText(text), GetLangText(caption), MB_OK).DoModal(); }

}  // namespace

void LocalPlayBar::SetOpenFileFunction(OpenFileFunction function) { OpenFileSeam() = std::move(function); }

LocalPlayBar::LocalPlayBar(QWidget* parent, TLocalPlayMngDlg* manager, std::function<CIDevice*()> selectedObject)
    : QWidget(parent), m_manager(manager), m_selectedObject(std::move(selectedObject)) {
    // One searcher per player window, indexed by the window's number, so windows can search
    // independently.
    for (auto& searcher : m_searchers) searcher = std::make_unique<TSearchFile>();

    m_calendar = new CCalendarWnd();
    m_calendar->Create(false, 0, 0, this);
    m_calendar->SetMultiSelect(false);
    // COLORREF values hold blue in the high byte and red in the low one: 0x00FFFF is yellow and
    // 0xFFFF00 is cyan.
    m_calendar->m_background = ColorFromRef(kBackground);
    m_calendar->m_highlight3d = ColorFromRef(0x000000);
    m_calendar->m_shadow3d = ColorFromRef(0xC28F50);
    m_calendar->m_text = ColorFromRef(0xFFFFFF);
    m_calendar->m_selectedBack = ColorFromRef(0x00FFFF);
    m_calendar->m_selectedText = ColorFromRef(0x000000);
    m_calendar->m_todayBack = ColorFromRef(0x545454);
    m_calendar->m_todayText = ColorFromRef(0xFFFF00);
    m_calendar->RefreshColors();

    m_typeLabel = new QLabel(GetLangText(10369), this);
    m_typeLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_typeLabel->setGeometry(2, 4, std::max(54, m_typeLabel->fontMetrics().horizontalAdvance(m_typeLabel->text()) + 4), 20);
    m_driveLabel = new QLabel(GetLangText(10370), this);
    m_driveLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    m_recordType = new CColorSelectComboBox(this);
    // OnSearch reads the kind back from the entry's data, not from its position, so the order of
    // the entries carries no meaning.
    m_recordType->InsertColor(0, GetLangText(10173), 0xFFA346, RECORD_NORMAL);
    m_recordType->InsertColor(1, GetLangText(10174), 0x0000FF, RECORD_ALARM);
    m_recordType->setCurrentIndex(0);

    m_search = new CPngButton(this);
    m_open = new CPngButton(this);
    for (auto [button, text] : {std::pair{m_search, 10186}, std::pair{m_open, 10942}}) {
        button->LoadImage(SkinFile(QStringLiteral("PlayBack_Search.png")), false);
        // Centred on the plain button: a caption starting 40 pixels in left too little room for
        // longer languages ("Rechercher").
        button->SetButtonText(0, 6, DT_CENTER, GetLangText(text), 0xFFFFFF, 14, false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_search, &QPushButton::clicked, this, [this] { OnSearch(); });
    connect(m_open, &QPushButton::clicked, this, [this] { OnOpenFile(); });

    m_drives = new QTreeWidget(this);
    m_drives->setHeaderHidden(true);
    m_drives->setRootIsDecorated(false);
    m_drives->setStyleSheet(QStringLiteral("QTreeWidget { background: #369FF2; }"));
    m_drives->resize(100, 60);
    InitDriveTree();
}

LocalPlayBar::~LocalPlayBar() {
    // Every search ends before the bar that takes its results goes away.
    for (auto& searcher : m_searchers) searcher->CancelSearch();
}

// ---- drives ----

bool LocalPlayBar::InitDriveTree() {
    // Cleared first, so when the drives cannot be read the tree is empty and OnSearch reports that
    // no drive is checked.
    m_drives->clear();
    QStringList roots;
    if (!GetFixedDrives(roots)) return false;
    const QIcon icon(SkinFile(QStringLiteral("res/IDI_286.png")));
    for (const QString& root : roots) {
        // The text has to begin with the drive letter, because GetCheckedDrives reads its first
        // character back.
        auto* item = new QTreeWidgetItem(QStringList{DriveRootWithFolder(root)});
        item->setToolTip(0, item->text(0));
        item->setIcon(0, icon);
        m_drives->addTopLevelItem(item);
        CheckDrive(item);
    }
    return true;
}

void LocalPlayBar::CheckDrive(QTreeWidgetItem* item) {
    item->setCheckState(0, Qt::Checked);
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
}

std::vector<char> LocalPlayBar::GetCheckedDrives() const {
    std::vector<char> letters;
    for (int i = 0; i < m_drives->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_drives->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        const QString text = item->text(0).trimmed().toUpper();
        if (!text.isEmpty()) letters.push_back(text.at(0).toLatin1());
    }
    return letters;
}

// ---- search ----

void LocalPlayBar::OnSearch() {
    const int w = m_manager->m_nSelWnd;
    TSearchFile& searcher = *m_searchers[w];
    // The flag also covers the time when the thread has finished but its end message still waits
    // in the queue. Such a press only cancels; a new search needs another one.
    if (searcher.IsRunning() || m_manager->PlayDlg(w).m_bSearching) {
        searcher.CancelSearch();
        Tell(11126, 10292);
        return;
    }
    CIDevice* channel = m_selectedObject ? m_selectedObject() : nullptr;
    CIDevice* device = channel && channel->GetType() == kKindChannel ? channel->GetParent() : nullptr;
    if (!device) {
        Tell(10161, 10292);
        return;
    }
    const CalDate day = m_calendar->GetSelectedDate();
    m_manager->PlayDlg(w).m_dtRecDate = QDate(day.year, day.month, day.day);
    m_target = w;
    const std::vector<char> drives = GetCheckedDrives();
    if (drives.empty()) {
        Tell(10848, 10122);
        return;
    }
    SearchCondition condition;
    condition.MatchMode = 1;
    // The text to match is the device's IP, an underscore and its port. Below, the day is
    // zero-padded, so month 3 and day 7 end in _03_07, and drives C and D become CD.
    condition.SearchText = device->GetIP() + QLatin1Char('_') + QString::number(device->GetPort());
    condition.RecordKind = int(m_recordType->currentData().toUInt());
    condition.Channel = channel->GetChannelNo();
    condition.Day = QString::asprintf("%04d_%02d_%02d", day.year, day.month, day.day);
    for (char letter : drives) condition.Drives += QLatin1Char(letter);
    condition.ExactMatch = 1;
    condition.WindowIndex = w;
    condition.Window = this;
    searcher.SetSearchCB(&LocalPlayBar::OnSearchResult, reinterpret_cast<quintptr>(this));
    // Marked at once, so a second press before the thread's begin message cancels this search.
    m_manager->PlayDlg(w).m_bSearching = true;
    // Non-zero means that the search did not start; a flag left set would turn the next press into
    // a cancel.
    if (searcher.DoSearch(&condition) != 0) m_manager->PlayDlg(w).m_bSearching = false;
}

// Static because the searcher takes a plain function; the bar travels as an integer and is cast
// back here. The record built for a hit is owned by the message.
void LocalPlayBar::OnSearchResult(const SearchFileResult* result, quintptr user) {
    if (!result || !user) return;
    auto* bar = reinterpret_cast<LocalPlayBar*>(user);
    VTRACE("FindResult =%s\n", qPrintable(result->FullPath));
    // The row belongs to the UI thread: the record travels there as a posted message, after the
    // search's begin message and before its end message.
    PostMsg(bar, WM_RECSEARCH_RESULT, WPARAM(result->WindowIndex), 0,
            std::make_unique<_recfile_info_t>(localplay::FoundFileRecord(*result)));
}

// Playback stops before the row is emptied, because the playing file may come from it. The window
// loses its old results even when the new search finds nothing.
void LocalPlayBar::OnSearchBegin(int w) {
    TLocalPlayDlg& window = m_manager->PlayDlg(w);
    window.m_bSearching = true;
    window.CloseFile();
    m_manager->TimeBar().SetMarkerActive(w, false, false);
    m_manager->TimeBar().ClearRow(w);
    window.ResetState();
}

void LocalPlayBar::OnResult(int w, const _recfile_info_t& file) {
    m_manager->TimeBar().AddWndRecTimeRgn(w, file);
    // The tool bar follows the selected window, so hits for another window leave it alone.
    if (w == m_manager->m_nSelWnd) m_manager->ToolDlg().SetToolState(1);
}

void LocalPlayBar::OnSearchEnd(int w) {
    // Cleared ahead of the early returns, or a search that ends while the manager is hidden would
    // leave the window marked as searching.
    m_manager->PlayDlg(w).m_bSearching = false;
    if (!m_manager->isVisible()) return;
    if (m_manager->TimeBar().GetFileCount(w) == 0) {
        Tell(10896, 10122);
        return;
    }
    // Hits were added as they arrived, so the row gets its final order before playback starts.
    m_manager->TimeBar().SortRow(w);
    m_manager->PlayWindow(w);
}

// wParam is the window number and goes on to select windows and rows, so values outside 0 to 3 are
// dropped here.
LPARAM LocalPlayBar::OnMessage(const MsgEvent& msg) {
    const int w = int(msg.wParam());
    if (w < 0 || w > 3) return 0;
    switch (msg.message()) {
    case WM_RECSEARCH_BEGIN: OnSearchBegin(w); break;
    case WM_RECSEARCH_RESULT:
        if (auto file = msg.payload<_recfile_info_t>()) OnResult(w, *file);
        break;
    case WM_RECSEARCH_END: OnSearchEnd(w); break;
    default: break;
    }
    return 0;
}

// ---- open by hand ----

void LocalPlayBar::OnOpenFile() {
    // The checks all come before the first change: a wrong ending, an unreadable file or one whose
    // length cannot be found brings a message and leaves the window's playback and row as they
    // were.
    const QString path = AskForFile();
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (info.suffix() != QLatin1String("avi")) {
        Tell(10846, 10122);
        return;
    }
    if (!info.exists() || !info.isFile() || !info.isReadable()) {
        Tell(10847, 10122);
        return;
    }
    int seconds = 0;
    if (!GetReocrdFileTotalTime(path, seconds)) {
        VTRACE("GetReocrdFileTotalTime[%s] failed\n", qPrintable(path));
        Tell(10840, 10292);
        return;
    }
    VTRACE("[%s] totaltime=[%d] seconds\n", qPrintable(path), seconds);
    const QDateTime lastWrite = info.lastModified();
    const _recfile_info_t file = localplay::OpenedFileRecord(path, lastWrite, info.size(), seconds);
    const int w = m_manager->m_nSelWnd;
    TLocalPlayDlg& window = m_manager->PlayDlg(w);
    window.m_dtRecDate = lastWrite.date();
    m_target = w;
    window.CloseFile();
    window.ResetState();
    m_manager->TimeBar().ClearRow(w);
    m_manager->TimeBar().AddWndRecTimeRgn(w, file);
    m_manager->ToolDlg().SetToolState(1);
    window.Play(0, false);
}

// ---- look ----

bool LocalPlayBar::event(QEvent* event) { return DispatchMsgEvent(this, event) || QWidget::event(event); }

// Stacks the controls from the top and pins the buttons to the bottom. The calendar takes the
// height left between them, so it absorbs changes in the bar's height.
void LocalPlayBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect c = rect();
    // The record types take the row under their label, the bar's whole width: beside the label
    // the longer languages' entries were cut ("Normal rec"). A language whose entries are longer
    // still has them written a little smaller.
    const int typeTop = m_typeLabel->geometry().bottom() + 2;
    m_recordType->setGeometry(2, typeTop, c.width() - 6, m_recordType->height());
    m_recordType->FitEntriesToBox();
    const int typeBottom = typeTop + m_recordType->height();
    m_driveLabel->setGeometry(2, typeBottom + 2, c.width() - 4, 18);
    // The 10 is made up of 2 pixels above the drive label and 8 below it.
    const int drivesTop = typeBottom + m_driveLabel->height() + 10;
    m_drives->setGeometry(2, drivesTop, c.width() - 6, m_drives->height());
    const int calendarTop = drivesTop + m_drives->height() + 2;
    // QRect corners are inclusive: in a bar of 200 x 400 the lower right corner is (195, 371),
    // just above the buttons at 372, and the width is 194 like the boxes above.
    m_calendar->setGeometry(QRect(QPoint(2, calendarTop), QPoint(c.right() + 1 - 4 - 1, c.bottom() + 1 - 28 - 1)));
    m_search->move(0, c.bottom() + 1 - 28);
    m_open->move(m_search->width(), c.bottom() + 1 - 28);
}

void LocalPlayBar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), ColorFromRef(kBackground)); }

// Returning without the base class leaves the event accepted, so Enter and Escape do not travel on
// to the parent widget.
void LocalPlayBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
    QWidget::keyPressEvent(event);
}
