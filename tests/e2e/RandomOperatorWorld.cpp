#include "e2e/RandomOperatorWorld.h"

#include "common/FrameClocks.h"
#include "common/MediaFileFacts.h"
#include "common/DrawnClock.h"
#include "common/WaitFor.h"
#include "common/XDesktop.h"
#include "config/schedules/TTimeScheduleDlg.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "e2e/AlarmPlanSteps.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/OperatorSteps.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/CVideoSetDlg.h"
#include "localplay/CPreview.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/PreviewSurface.h"
#include "liveview/TPreviewToolDlg.h"
#include "platform/Drives.h"
#include "platform/VideoSurface.h"
#include "platform/WinTime.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/frame/TDlgBottomTool.h"
#include "Style/CBitmapSlider.h"
#include "trees/TreeRules.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace Operator;

namespace {

// How long the world may take to settle after a step before the look counts as a failure: the
// limit only ends a wait that went wrong.
constexpr int kSettleMs = 40000;
// A picture group of the simulator (10 pictures at 25 a second) and the time a stream takes to
// deliver its first picture: how far an alarm file may start before the alarm, and how much of the
// plan's length it may lack at the end, by the drawn clock.
constexpr int kClockSlackSeconds = 3;

// The device's picture size of a stream type, as the simulator was started.
QSize PictureSizeOf(int streamType) { return streamType == 0 ? QSize(640, 360) : QSize(352, 288); }

QString Text(const QStringList& list) { return list.join(QStringLiteral(", ")); }

// The greys of a picture as the window shows it: the mean, mostly the device's black, and the mean
// of its lightest samples, the device's white clock.
struct Greys {
    double mean = 0;
    double light = 0;
};

Greys GreysOf(QWidget* area) {
    const QImage picture = area->grab().toImage();
    std::vector<int> samples;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) samples.push_back(qGray(picture.pixel(x, y)));
    if (samples.empty()) return {};
    Greys greys;
    greys.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
    const size_t lightest = std::max<size_t>(1, samples.size() / 200);
    std::nth_element(samples.begin(), samples.end() - lightest, samples.end());
    greys.light = std::accumulate(samples.end() - lightest, samples.end(), 0.0) / lightest;
    return greys;
}

QByteArray Md5Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return hash.result().toHex();
}

std::vector<CPreview*> ShownViewers() {
    std::vector<CPreview*> viewers;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<CPreview*>(w); viewer && viewer->isVisible()) viewers.push_back(viewer);
    return viewers;
}

}  // namespace

std::atomic<int64_t> RandomOperatorWorld::s_alarmClock{1000000};

int64_t RandomOperatorWorld::AlarmClockMs() {
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count() + s_alarmClock.load();
}

QMap<QString, qint64> RandomOperatorWorld::RecordSizes(const QString& kind) {
    QMap<QString, qint64> sizes;
    const QString folder = DriveFolder('D') + QStringLiteral("VOV/Record/") + kind;
    for (QDirIterator it(folder, {QStringLiteral("*.avi")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (!IsFloodersFile(file)) sizes[file] = QFileInfo(file).size();
    }
    return sizes;
}

void RandomOperatorWorld::SetUp() {
    ShownProgramFixture::SetUp();
    ASSERT_TRUE(m_rtsp.isReady());
    // The pictures go to a folder of their own, named as an operator might (a space, a letter
    // beyond ASCII): whatever the program writes elsewhere is found.
    m_captureFolder = dir.path() + QStringLiteral("pictures disk/Gate pictures \u00e5");
    ASSERT_NO_FATAL_FAILURE(PrepareUnhealthyWorld());
    QByteArray settings = ReadFileBytes(dir.file("Systemcfg.xml"));
    ASSERT_TRUE(settings.contains("<Picture></Picture>"));
    settings.replace("<Picture></Picture>", "<Picture>" + m_captureFolder.toUtf8() + "</Picture>");
    m_downloadFolder = SmallDiskFolder(SmallDisk::Downloads) + QStringLiteral("/Fetched recordings");
    ASSERT_TRUE(settings.contains("<DownRecord></DownRecord>"));
    settings.replace("<DownRecord></DownRecord>", "<DownRecord>" + m_downloadFolder.toUtf8() + "</DownRecord>");
    ASSERT_TRUE(settings.contains("<RecordCut></RecordCut>"));
    settings.replace("<RecordCut></RecordCut>", "<RecordCut>" + SmallDiskFolder(SmallDisk::Clips).toUtf8() + "/Clips</RecordCut>");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/Lan.ini"), dir.file("Lan.ini")));
    {
        QFile file(dir.file("Systemcfg.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(settings) == settings.size());
    }
    ASSERT_TRUE(m_sim.start({CameraDescription(0)})) << m_sim.errorString().toStdString();
    ASSERT_TRUE(m_transfer.start({"name=vtdu,kind=transfer,stream=0"})) << m_transfer.errorString().toStdString();
    AppSeams seams = Seams();
    const ColumnValues device = {{"ServerName", "Yard camera"}, {"DevIP", "127.0.0.1"}, {"DevPort", m_rtsp.port()},
                                 {"HttpPort", m_sim.httpPort("cam")}, {"nType", int(DEV_IPC)}, {"ChannelNum", 1},
                                 {"LoginName", "admin"}, {"LoginPsw", "admin"}, {"IsDefence", 1}};
    const ColumnValues gate = {{"ChNo", 1}, {"ChName", "Gate"}, {"ChnLinkType", 3}, {"ProtocolType", 1},
                               {"StreamType", m_viewType}, {"RecScheduleID", 0}, {"TriggerID_md", 1}};
    // Schedule 2 records the whole week: ticking the channel in its plan records at once.
    EnterAtFirstRegistration(seams, {QStringLiteral("Yard"), device, {gate}},
                             [this](const EnteredDeviceIds& ids) {
                                 ASSERT_TRUE(RecordWholeWeek(2));
                                 WriteTransferServer();
                                 WriteTourGroups(ids);
                                 WriteMapWithPin(ids);
                                 RegisterFlooders();
                                 RegisterRecorder(ids.area);
                             });
    StartShown(seams);
    ASSERT_TRUE(view);
    m_channel = ChannelNamed(QStringLiteral("Gate"));
    ASSERT_TRUE(m_channel);
    // Each raised alarm is a new one for the repeat filter: its clock moves on by the raise. Other
    // time passes for it as it does for the program, so two disk alarms of episodes far apart in
    // the program's time are two, as an operator would see them.
    ActionServer().SetClock(AlarmClockMs);
    AlarmPlanChoice plan;
    plan.popup = true;
    plan.record = true;
    plan.recordSeconds = QString::number(kAlarmSeconds);
    ASSERT_NO_FATAL_FAILURE(SaveAlarmPlan(view, plan));
    // The armed camera's alarms reach the program once it listens on the device's event channel.
    ASSERT_TRUE(WaitFor([&] { return EventListeners() == 1; }, kSettleMs)) << "the program never listened for alarms";
}

int RandomOperatorWorld::EventListeners() {
    const QByteArray events = UiBlockProbe::Aside([&] { return m_sim.get("cam", "/sim/events"); });
    return QJsonDocument::fromJson(events).object().value("clients").toInt();
}

void RandomOperatorWorld::TearDown() {
    ActionServer().SetClock(nullptr);
    SetClockSource({});  // a step may have moved the program's clock
    m_probe.reset();
    ShownProgramFixture::TearDown();
    UnmountSmallDisks();
}

// ---- The operator's steps ---------------------------------------------------------------

void RandomOperatorWorld::OpenWindow() { WatchInWindow(view, QStringLiteral("Gate"), 0); }

void RandomOperatorWorld::CloseWindow() {
    CVideoPViewDlg* window = Grid().GetWnd(m_window);
    ASSERT_TRUE(Click(window));
    ASSERT_TRUE(Click(window->Button(IDC_PREVIEW_CLOSE)));
}

void RandomOperatorWorld::ChooseStream(int type) {
    CVideoPViewDlg* window = Grid().GetWnd(m_window);
    ASSERT_TRUE(ChooseMenuItem([&] { RightClick(window->VideoArea()); },
                               {GetLangText(11082), GetLangText(type == 0 ? 10399 : 10410)}));
    m_viewType = type;
}

void RandomOperatorWorld::Zoom(bool in) {
    CVideoPViewDlg* window = Grid().GetWnd(m_window);
    CPngButton* button = window->Button(in ? IDC_PREVIEW_ZOOM_IN : IDC_PREVIEW_ZOOM_OUT);
    // The title strip's buttons come on once the window's link is up.
    ASSERT_TRUE(WaitFor([&] { return button->isEnabled(); }, kSettleMs)) << "the zoom button stayed off";
    ASSERT_TRUE(Click(window));
    ASSERT_TRUE(Click(button));
}

void RandomOperatorWorld::ClickRecord() {
    CVideoPViewDlg* window = Grid().GetWnd(m_window);
    CPngButton* button = window->Button(IDC_PREVIEW_RECORD);
    ASSERT_TRUE(WaitFor([&] { return button->isEnabled(); }, kSettleMs)) << "the record button stayed off";
    ASSERT_TRUE(Click(window));
    ASSERT_TRUE(Click(button));
}

void RandomOperatorWorld::TickPlan() {
    InConfigurationDialog<TTimeScheduleDlg>(view, ConfigRow::kTimeSchedules, [&](TTimeScheduleDlg& editor) {
        QTreeWidget* list = editor.List();
        ASSERT_GE(list->topLevelItemCount(), 2);
        ASSERT_TRUE(ClickItem(list, list->topLevelItem(1)));
        ASSERT_NO_FATAL_FAILURE(ClickInRecordingPlan(editor, m_channel));
    });
}

void RandomOperatorWorld::RaiseAlarm() {
    // The device's clock at the alarm, read off the pop-up that shows the stream already; else off
    // the pop-up the alarm opens, which is a little later.
    CMapVideoDlg* open = ShownPopup();
    int alarmSecond = open ? ShownSecond(open->VideoArea(), m_viewType) : -1;
    const QMap<QString, qint64> before = RecordSizes(QStringLiteral("Alarm"));
    const int rowsBefore = CameraAlarmRows(m_before);
    s_alarmClock += 100000;
    UiBlockProbe::Aside([&] {
        ASSERT_EQ(m_sim.get("cam", "/sim/alarm?ch=1&kind=motion&on=1"), "OK\n");
        ASSERT_EQ(m_sim.get("cam", "/sim/alarm?ch=1&kind=motion&on=0"), "OK\n");
    });
    ASSERT_TRUE(WaitFor([&] { return ShownPopup() != nullptr; }, kSettleMs)) << "no pop-up showed";
    CheckCameraAlarmRow(m_before, rowsBefore);
    if (alarmSecond < 0)
        WaitFor([&] { return (alarmSecond = ShownSecond(ShownPopup()->VideoArea(), m_viewType)) >= 0; }, 10000);

    QString file;
    ASSERT_TRUE(WaitFor([&] {
        const QMap<QString, qint64> now = RecordSizes(QStringLiteral("Alarm"));
        for (auto it = now.begin(); it != now.end(); ++it)
            if (!before.contains(it.key())) file = it.key();
        return !file.isEmpty();
    }, kSettleMs)) << "the alarm wrote no file";
    // The recording ends by itself after the plan's time: the file stops growing.
    WaitFor([] { return false; }, kAlarmSeconds * 1000);
    qint64 size = -1;
    ASSERT_TRUE(WaitFor([&] {
        const qint64 last = size;
        size = QFileInfo(file).size();
        WaitFor([] { return false; }, 1500);
        return size == last && QFileInfo(file).size() == size;
    }, kSettleMs)) << "the alarm file " << file.toStdString() << " kept growing";

    const FileFrameClocks clocks = ReadFrameClocks(file);
    ASSERT_GT(clocks.readable, 0) << "no drawn clock readable in " << file.toStdString();
    if (alarmSecond < 0) return;  // no picture showed whole: the whole-picture look tells why
    EXPECT_GE(clocks.firstSecond, alarmSecond - kClockSlackSeconds)
        << "the alarm file starts before its alarm: the device's clock reads " << clocks.firstSecond << " to "
        << clocks.lastSecond << " s, the alarm came at " << alarmSecond << " s";
    EXPECT_GE(clocks.lastSecond, alarmSecond + kAlarmSeconds - kClockSlackSeconds)
        << "the alarm file ends before the plan's " << kAlarmSeconds << " s after its alarm: the device's clock reads "
        << clocks.firstSecond << " to " << clocks.lastSecond << " s, the alarm came at " << alarmSecond << " s";
}

void RandomOperatorWorld::ClosePopup() {
    CMapVideoDlg* popup = ShownPopup();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(CloseWithTitleBar(popup));
    ASSERT_TRUE(WaitFor([&] { return !popup->IsInUse(); }));
}

void RandomOperatorWorld::DropCamera() {
    ASSERT_TRUE(UiBlockProbe::Aside([&] { return m_rtsp.stopChannel(1); }));
}

void RandomOperatorWorld::RestoreCamera() {
    ASSERT_TRUE(UiBlockProbe::Aside([&] { return m_rtsp.startChannel(1); }));
}

void RandomOperatorWorld::PassSeconds(int seconds) { WaitFor([] { return false; }, seconds * 1000); }

void RandomOperatorWorld::ChooseLayout(int windows) {
    int id = 0;
    for (int i = PreviewTool::kLayoutFirst; i <= PreviewTool::kLayoutLast; ++i)
        if (TPreviewToolDlg::LayoutCount(i) == windows) id = i;
    ASSERT_TRUE(id) << "no button of " << windows << " windows";
    ASSERT_TRUE(Click(view->PreviewBar().Button(id)));
}

void RandomOperatorWorld::FullScreen(bool on) {
    if (on) {
        // A click of the X pointer: the window manager raises a new window over the frame only
        // for a hand's fresh click, and the full-screen grid is such a window.
        CPngButton* button = view->PreviewBar().Button(PreviewTool::kFullScreen);
        const QString unreachable = WhyUnreachable(button);
        ASSERT_TRUE(unreachable.isEmpty()) << unreachable.toStdString();
        ASSERT_TRUE(XDesktop::ClickAt(button->mapToGlobal(button->rect().center())));
        return;
    }
    // Window 0's menu, on its picture or, when it plays nothing (its picture area hidden), on the
    // window itself.
    CVideoPViewDlg* window = Grid().GetWnd(0);
    QWidget* target = window->VideoArea()->isVisible() ? static_cast<QWidget*>(window->VideoArea()) : window;
    ASSERT_TRUE(ChooseMenuItem([&] { RightClick(target); }, {GetLangText(10247)}));
}

void RandomOperatorWorld::SwapWindows(int from, int to) {
    const QString why = XDesktop::WhyUnavailable();
    ASSERT_TRUE(why.isEmpty()) << "no drag with the pointer here: " << why.toStdString();
    QPoint start, end;
    ASSERT_TRUE(PointInPicture(Grid().GetWnd(from), &start));
    ASSERT_TRUE(PointInPicture(Grid().GetWnd(to), &end));
    ASSERT_TRUE(XDesktop::Drag(start, end));
}

// The pointer presses whatever the X server shows on top: a point of the window's picture part
// (below its title strip) that no window stacked over it, such as the alarm pop-up, covers.
bool RandomOperatorWorld::PointInPicture(QWidget* window, QPoint* global) {
    const QString unreachable = WhyUnreachable(window);
    if (!unreachable.isEmpty()) {
        ADD_FAILURE() << unreachable.toStdString();
        return false;
    }
    QList<QRect> over;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != window->window() && XDesktop::IsAbove(top, window->window()))
            over << XDesktop::ShownGeometry(top);
    const QRect picture = window->rect().adjusted(4, window->height() / 4, -4, -4);
    for (const QPointF at : {QPointF(0.5, 0.5), QPointF(0.15, 0.85), QPointF(0.85, 0.85), QPointF(0.15, 0.15),
                             QPointF(0.85, 0.15)}) {
        const QPoint point = window->mapToGlobal(picture.topLeft() + QPoint(int(picture.width() * at.x()),
                                                                             int(picture.height() * at.y())));
        if (std::none_of(over.begin(), over.end(), [&](const QRect& r) { return r.contains(point); })) {
            *global = point;
            return true;
        }
    }
    ADD_FAILURE() << "windows over the frame cover grid window " << Describe(window).toStdString();
    return false;
}

void RandomOperatorWorld::AdjustColour(int by) {
    CVideoPViewDlg* window = Grid().GetWnd(m_window);
    CMapVideoDlg* popup = ShownPopup();
    // A few pictures after a change show it; the pictures of a moving clock differ little in grey.
    auto settledGreys = [](QWidget* area) {
        WaitFor([] { return false; }, 600);
        return GreysOf(area);
    };
    const Greys windowBefore = settledGreys(window->VideoArea());
    const Greys popupBefore = popup ? settledGreys(popup->VideoArea()) : Greys{};
    int from = -1, to = -1;
    ASSERT_TRUE(InDialog<CVideoSetDlg>(
        [&] { ChooseMenuItem([&] { RightClick(window->VideoArea()); }, {GetLangText(11010)}); },
        [&](CVideoSetDlg& dialog) {
            ASSERT_TRUE(WaitFor([&] { return dialog.IsLoaded(); })) << "the dialog read no colours";
            CBitmapSlider* brightness = dialog.Slider(0);
            from = brightness->GetPos();
            if (by == 0) {
                ASSERT_TRUE(Click(dialog.DefaultButton()));
            } else {
                ASSERT_TRUE(Click(brightness, QPoint(brightness->ThumbCentre(), brightness->height() / 2)));
                for (int i = 0; i < std::abs(by); ++i) ASSERT_TRUE(PressKey(brightness, by > 0 ? Qt::Key_Down : Qt::Key_Up));
            }
            WaitFor([] { return false; }, 100);
            to = brightness->GetPos();
            ASSERT_TRUE(CloseWithTitleBar(&dialog));
        }));
    EXPECT_EQ(to, by == 0 ? 128 : from + by) << "the brightness slider went from " << from;
    const Greys windowAfter = settledGreys(window->VideoArea());
    // Brightness moves the greys, the black or the white, whichever is not at its end already;
    // how far is the picture's matter, not the slider's.
    const double darker = windowBefore.mean - windowAfter.mean, dimmer = windowBefore.light - windowAfter.light;
    if (to > from) {
        EXPECT_TRUE(darker < -4 || dimmer < -8) << "a brighter window: mean grey " << windowBefore.mean << " then "
                                                << windowAfter.mean << ", lightest " << windowBefore.light << " then "
                                                << windowAfter.light;
    }
    if (to < from) {
        EXPECT_TRUE(darker > 4 || dimmer > 8) << "a darker window: mean grey " << windowBefore.mean << " then "
                                              << windowAfter.mean << ", lightest " << windowBefore.light << " then "
                                              << windowAfter.light;
    }
    if (popup) {
        const Greys popupAfter = settledGreys(popup->VideoArea());
        // The moving picture alone moves the mean of a black picture by a few greys; the window's
        // brightness step moves it by a hundred, or its white by a hundred.
        EXPECT_NEAR(popupAfter.mean, popupBefore.mean, 10) << "the pop-up's picture changed with the grid window's colours";
        EXPECT_NEAR(popupAfter.light, popupBefore.light, 10) << "the pop-up's picture changed with the grid window's colours";
    }
}

void RandomOperatorWorld::Capture(int times) {
    CVideoPViewDlg* window = Grid().GetWnd(m_window);
    CPngButton* button = window->Button(IDC_PREVIEW_CAPTURE);
    ASSERT_TRUE(WaitFor([&] { return button->isEnabled(); }, kSettleMs)) << "the capture button stayed off";
    ASSERT_TRUE(ShownViewers().empty());
    const QStringList before = FilesOutsideCaptures();
    const CDlgInfo* info = frame->DlgInfo();
    const QString noticeBefore = info ? info->Message() : QString();
    ASSERT_TRUE(Click(window));
    for (int i = 0; i < times; ++i) ASSERT_TRUE(Click(button));
    // Each picture opens a viewer titled with its file, and the notice names the last one. On a
    // full disk a picture may fail, and then the notice tells it.
    const bool full = m_before.Full(SmallDisk::Captures);
    std::vector<CPreview*> viewers;
    const bool shown = WaitFor([&] { return int((viewers = ShownViewers()).size()) >= times; }, full ? 6000 : kSettleMs);
    QStringList named;
    for (CPreview* viewer : viewers) named << viewer->windowTitle();
    const bool told = info && info->Message() != noticeBefore;
    // A notice that a picture was not saved names the file it could not write: nothing was announced.
    const QString notSaved = GetLangText(12485).arg(QString()).trimmed();
    const bool toldFailed = told && info->Message().contains(notSaved);
    if (told && !toldFailed) {
        const int at = info->Message().indexOf(m_captureFolder);
        if (at >= 0) named << info->Message().mid(at);
    }
    named.removeDuplicates();
    for (const QString& path : named) {
        EXPECT_TRUE(path.startsWith(m_captureFolder + '/')) << path.toStdString() << " is not in the capture folder";
        const QString notWhole = WhyNotWholePicture(path);
        EXPECT_TRUE(notWhole.isEmpty()) << "the program named a picture that is not whole: " << notWhole.toStdString()
                                        << (told ? " (the notice says \"" + info->Message().toStdString() + "\")" : "");
        if (!m_pictures.contains(path)) m_pictures[path] = Md5Of(path);
        EXPECT_FALSE(m_pictures[path].isEmpty()) << "no picture at " << path.toStdString() << ", which the program named";
    }
    if (full) {
        EXPECT_TRUE(named.size() == times || told) << times << " captures on the full disk named " << Text(named).toStdString()
                                                   << " and told nothing";
    } else {
        EXPECT_TRUE(shown) << times << " captures opened " << viewers.size() << " viewers";
        EXPECT_EQ(named.size(), times) << times << " captures named " << Text(named).toStdString();
    }
    for (CPreview* viewer : viewers) ASSERT_TRUE(CloseWithTitleBar(viewer));
    QStringList written;
    for (const QString& file : FilesOutsideCaptures())
        if (!before.contains(file)) written << file;
    EXPECT_TRUE(written.isEmpty()) << "the capture wrote outside the capture folder: " << Text(written).toStdString();
}

// ---- Looks at the world -----------------------------------------------------------------

CMapVideoDlg* RandomOperatorWorld::ShownPopup() {
    AlarmVideoPopups& popups = frame->Parts().Find<AlarmOutputsPart>()->Popups();
    for (int i = 0; i < AlarmVideoPopups::kWindowCount; ++i)
        if (popups.Window(i)->IsInUse() && popups.Window(i)->isVisible()) return popups.Window(i);
    return nullptr;
}

std::pair<int, int> RandomOperatorWorld::Clients() {
    return UiBlockProbe::Aside([&] { return m_rtsp.clients(1); });
}

int RandomOperatorWorld::ShownSecond(VideoSurface* area, int streamType) {
    return DrawnClockSeconds(area->currentFrame(), PictureSizeOf(streamType));
}

RandomOperatorWorld::Seen RandomOperatorWorld::Look() {
    Seen seen;
    const QMap<QString, qint64> before = RecordSizes(QStringLiteral("Normal"));
    WaitFor([] { return false; }, 2500);  // time for a written file to grow
    const QMap<QString, qint64> after = RecordSizes(QStringLiteral("Normal"));
    for (auto it = after.begin(); it != after.end(); ++it)
        if (it.value() > before.value(it.key(), 0) && !m_endedByPowerCut.contains(QFileInfo(it.key()).canonicalFilePath()))
            seen.growing << it.key();
    for (int i = 0; i < Grid().WindowCount(); ++i) seen.marked += Grid().GetWnd(i)->IsRecordShown() ? 1 : 0;
    TVelTree& tree = view->RightPanel().DevicePanel().Tree();
    QTreeWidgetItem* item = ItemOfObject(tree.invisibleRootItem(), m_channel);
    seen.treeMarked = item && TBaseTree::ItemImage(item) == ICON_CHANNEL_RECORDING;
    seen.clients = Clients();
    return seen;
}

void RandomOperatorWorld::CheckWorld(const OperatorModel& model, const std::string& step) {
    if (m_probe) {
        EXPECT_LT(m_probe->LongestWaitMs(), 1000) << step << ": the UI thread did not answer for "
                                                 << m_probe->LongestWaitMs() << " ms";
    }
    CheckRecordingTruth(model, step);
    CheckWindowsLive(model, step);
    CheckGrid(model, step);
    CheckDeviceListed(model, step);
    CheckWholePictures(model, step);
    CheckPictures(step);
    CheckPopupsInUse(model, step);
    CheckRelay(model, step);
    CheckRecordDrive(model, step);
    CheckFullRecordDisk(model, step);
    CheckMaps(model, step);
    CheckDownloads(model, step);
    CheckClips(step);
}

void RandomOperatorWorld::CheckPictures(const std::string& step) {
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it)
        EXPECT_EQ(Md5Of(it.key()), it.value()) << step << ": the picture " << it.key().toStdString()
                                               << " is gone or changed since the program named it";
}

// The recordings come and go by themselves while a capture is taken; any other file new below
// the program folder came from the capture.
QStringList RandomOperatorWorld::FilesOutsideCaptures() {
    const QString records = DriveFolder('D') + QStringLiteral("VOV/Record/");
    QStringList files;
    for (QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (!file.startsWith(m_captureFolder + '/') && !file.startsWith(records)) files << file;
    }
    return files;
}

// Files growing = listed in "Recording management" = marked in the tree and the window, at most
// one; the simulator serves exactly the distinct streams the holders hold.
void RandomOperatorWorld::CheckRecordingTruth(const OperatorModel& model, const std::string& step) {
    const int growing = model.RecordingWritten() && model.cameraUp ? 1 : 0;
    const int marked = model.Recording() && model.GridShown() ? 1 : 0;
    // While its letter's folder is absent a recording has nowhere to be: whether the program
    // shows it waiting, and holds the stream meanwhile, is its own matter; nothing may grow.
    const bool waitingForDrive = model.Recording() && model.recordDriveAbsent;
    Seen seen;
    const bool settled = WaitFor([&] {
        seen = Look();
        // While the camera is away the tree shows the channel's lost link in place of its record mark.
        const bool treeAsExpected = !model.cameraUp || waitingForDrive || seen.treeMarked == model.Recording();
        const bool clientsAsExpected = waitingForDrive ? seen.clients.second == model.Clients().second : seen.clients == model.Clients();
        return seen.growing.size() == growing && (waitingForDrive || seen.marked == marked) && treeAsExpected &&
               clientsAsExpected;
    }, kSettleMs);
    EXPECT_TRUE(settled) << step << ": files growing [" << Text(seen.growing).toStdString() << "] (expected " << growing
                         << "), windows marked " << seen.marked << " (expected " << marked << "), tree marked "
                         << seen.treeMarked << " (expected " << model.Recording() << "), the simulator serves main "
                         << seen.clients.first << " sub " << seen.clients.second << " (expected "
                         << model.Clients().first << ", " << model.Clients().second << ")";
    if (!waitingForDrive) {
        const int expected = model.Recording() ? 1 : 0;
        int listed = ::ListedRecordings(view);
        // With the camera down nothing grows that the wait above could follow, and the list follows
        // the disk server's checks of the disks (every 10 s). A recording waiting for its camera
        // writes nothing, so no failed write tells it that its disk filled: the next check ends it.
        // A disk on which a write failed takes files again only once a check finds room on it, so
        // after it is freed the plan's recording is listed again, waiting, from then on. The list
        // is opened again until then, as an operator would.
        const bool diskFullOrFreed = model.Full(SmallDisk::Records) || m_before.Full(SmallDisk::Records);
        if (diskFullOrFreed && !model.cameraUp) {
            QElapsedTimer waited;
            waited.start();
            while (listed != expected && waited.elapsed() < kSettleMs) {
                WaitFor([] { return false; }, 500);
                listed = ::ListedRecordings(view);
            }
        }
        EXPECT_EQ(listed, expected) << step << ": rows of \"Recording management\"";
    }
}

// A window showing the channel changes its pixels while the simulator serves it, and shows that
// its link is lost when it does not.
void RandomOperatorWorld::CheckWindowsLive(const OperatorModel& model, const std::string& step) {
    CVideoPViewDlg* window = Grid().GetWnd(model.gridWindow);
    CMapVideoDlg* popup = ShownPopup();
    EXPECT_EQ(popup != nullptr, model.popupOpen) << step << ": the alarm pop-up shows";
    auto changes = [](VideoSurface* area) {
        const QImage first = area->currentFrame();
        return WaitFor([&] { return !area->currentFrame().isNull() && area->currentFrame() != first; }, 20000);
    };
    if (model.cameraUp) {
        if (model.GridShown()) {
            EXPECT_TRUE(changes(window->VideoArea())) << step << ": grid window " << model.gridWindow << " shows a still picture";
        }
        if (popup) {
            EXPECT_TRUE(changes(popup->VideoArea())) << step << ": the pop-up shows a still picture";
        }
        return;
    }
    // Any state text tells the operator the window is not live ("Requesting video...", "Connecting",
    // "Reconnecting", "Link failed"); a window without one looks live.
    if (model.GridShown()) {
        EXPECT_TRUE(WaitFor([&] { return !window->StateText().isEmpty(); }, 20000))
            << step << ": grid window " << model.gridWindow << " does not show that its link is lost";
    }
}

// The grid shows the layout's windows, on the screen or in the frame as the operator put it, and
// the channel in the one window the model says (a window out of the layout's count keeps it).
void RandomOperatorWorld::CheckGrid(const OperatorModel& model, const std::string& step) {
    int shown = 0;
    QString showing;
    for (int i = 0; i < kPreviewWindowCount; ++i) {
        CVideoPViewDlg* window = Grid().GetWnd(i);
        if (window->isVisible()) ++shown;
        if (window->CurrentChannel() == m_channel) showing += QString::number(i) + ' ';
    }
    EXPECT_EQ(shown, model.layout) << step << ": windows on the grid";
    const QString expected = model.gridOpen ? QString::number(model.gridWindow) + ' ' : QString();
    EXPECT_EQ(showing, expected) << step << ": the grid windows that show the channel";
    const QRect screen = Grid().screen()->geometry();
    const QRect grid(Grid().mapToGlobal(QPoint(0, 0)), Grid().size());
    const bool filling = Grid().isVisible() && Grid().window() != frame && grid == screen;
    EXPECT_EQ(filling && XDesktop::IsAbove(Grid().window(), frame), model.fullScreen)
        << step << ": the grid fills the screen (it shows at " << grid.x() << "," << grid.y() << " " << grid.width()
        << "x" << grid.height() << (filling ? ", under the frame" : "") << ")";
}

// A window's zoom changes no other window's picture: every window not zoomed shows the whole
// picture, the device's clock readable where it draws it.
void RandomOperatorWorld::CheckWholePictures(const OperatorModel& model, const std::string& step) {
    if (!model.cameraUp) return;
    auto whole = [&](VideoSurface* area) {
        return WaitFor([&] { return ShownSecond(area, model.viewType) >= 0; }, 10000);
    };
    if (model.GridShown() && model.gridZoom == 0) {
        EXPECT_TRUE(whole(Grid().GetWnd(model.gridWindow)->VideoArea()))
            << step << ": grid window " << model.gridWindow << " does not show the whole picture";
    }
    if (CMapVideoDlg* popup = ShownPopup(); popup && model.popupOpen) {
        EXPECT_TRUE(whole(popup->VideoArea())) << step << ": the pop-up does not show the whole picture";
    }
}

QStringList RandomOperatorWorld::AlarmFiles() { return RecordSizes(QStringLiteral("Alarm")).keys(); }

void RandomOperatorWorld::CheckFilesWhole() {
    Close();
    CheckPictures("at the end");
    QStringList files = RecordSizes(QStringLiteral("Normal")).keys() + AlarmFiles();
    for (const QString& file : files) {
        const MediaFileFacts facts = ReadMediaFile(file);
        EXPECT_TRUE(facts.opened && facts.videoPackets > 0) << file.toStdString() << " is not a whole recording";
    }
}
