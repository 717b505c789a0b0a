// The e-map inside the started program: the top tool bar makes the panel, the frame's reload
// shows the default map with its pin, a pin's double click shows the channel live in one of the
// frame's four pin video windows, and motion raised on the simulated recorder flashes the pin.
#include "common/SimDeviceProcess.h"
#include "common/OperatorActions.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include <algorithm>
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "e2e/SimDvrSeams.h"
#include "e2e/StartupFixture.h"
#include "emap/CDlgMapMng.h"
#include "emap/CMapConfigDlg.h"
#include "emap/CMapPinCfg.h"
#include <QtWidgets/QLineEdit>
#include "emap/CMapToolDlg.h"
#include "emap/CMapPin.h"
#include "foundation/DbAccess.h"
#include "foundation/MapPictureFiles.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "Style/CPngButton.h"
#include "platform/ProgramDir.h"
#include "platform/VideoSurface.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/frame/TChildView.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QMouseEvent>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

namespace {

class EmapProgramTest : public StartupFixture {
protected:
    void TearDown() override {
        TearDownSeams();
        CloseProgram(app, app ? app->GetMainWnd() : nullptr);
        StartupFixture::TearDown();
    }
    CDlgMapMng* Panel() { return qobject_cast<CDlgMapMng*>(frame->View()->TopBar().Emap()); }

    void TearDownSeams() {
        CMapConfigDlg::SetFileChooser({});
    }

    // A DVR of the simulated device with four channels, written when the first user registers,
    // before the trees read the database; with `withMap` also a default map and a pin on channel 1.
    // With an event port the DVR is of the maker's private model, armed at every hour: its
    // alarms come over that port's event channel.
    void Start(int rtspPort, bool withMap = true, int eventPort = 0) {
        const AppSeams seams = WithSimDvr(Seams(), rtspPort, 4, "Site", "Gate DVR", "Gate ", [withMap, eventPort](qint64 dvr, qint64 first) {
            if (eventPort)
                ExecuteSQL(QStringLiteral("update DevMng set DevModel = ?, HttpPort = ?, IsDefence = 1 where DevID = ?"),
                           {int(MODEL_PRIVATE_IPC), eventPort, dvr});
            if (!withMap) return;
            const qint64 map = InsertDefaultMap(QStringLiteral("Gate"), QStringLiteral("gate.png"));
            ExecuteInsert(QStringLiteral("insert into MapPinMng (MapID, PinX, PinY, ChannelID, DevID, PinName, IcoIndex,"
                                         " TextRgb) values (?,?,?,?,?,?,?,?)"),
                          {map, 100, 80, first, dvr, QStringLiteral("Gate DVR Gate 1"), 0, QStringLiteral("#ff0000")});
        });
        app = std::make_unique<CVantrelApp>(seams);
        ASSERT_TRUE(app->InitInstance({"vantrel", "--nosplash"}));
        frame = app->GetMainWnd();
    }

    // The main window shown as the operator has it, and a window opened from its top tool bar.
    void OpenFromTopBar(int button) {
        frame->showNormal();
        QApplication::processEvents();
        Operator::Click(frame->View()->TopBar().Button(button));
    }
    // A right click on a map tree item, or on a pin, and the choice of a menu item by its text.
    static bool ChooseOnMapItem(CDlgMapMng* panel, QTreeWidgetItem* item, int textId) {
        return Operator::ChooseMenuItem([&] { Operator::RightClickItem(panel->MapTree(), item); }, {GetLangText(textId)});
    }
    static bool ChooseOnPin(CMapPin* pin, int textId) {
        if (!pin) return false;
        return Operator::ChooseMenuItem(
            [&] {
                Operator::RightClick(pin, QPoint(5, 5));
                QCoreApplication::sendPostedEvents();  // the pin hands the click to its map view
            },
            {GetLangText(textId)});
    }
    static CMapPin* PinNamed(CMapView* view, const QString& name) {
        for (CMapPin* pin : view->Pins())
            if (pin->GetName() == name) return pin;
        return nullptr;
    }
    // A channel of the panel's device tree dragged with the left button onto a point of the picture.
    static bool DragChannel(CDlgMapMng* panel, const QString& channel, QPoint onPicture) {
        CMapView* view = panel->MapView();
        // A recorder's branch starts closed: the operator opens it first.
        QTreeWidgetItem* item = Operator::ItemNamed(panel->DeviceTree(), channel);
        if (item && item->parent() && !item->parent()->isExpanded()) Operator::DoubleClickItem(panel->DeviceTree(), item->parent());
        const bool dragged = Operator::DragItem(panel->DeviceTree(), item,
                                                view->viewport(), view->ImageRect().topLeft() + onPicture);
        QCoreApplication::sendPostedEvents();  // the panel posts the drop to its map view
        return dragged;
    }

    std::unique_ptr<CVantrelApp> app;
    CMainFrame* frame = nullptr;
};

}  // namespace

TEST_F(EmapProgramTest, DefaultMapShowsItsPinWhichADoubleClickShowsLiveAndMotionFlashes) {
    SimRtspProcess rtsp(4, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(rtsp.isReady());
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=gate,kind=nvr,channels=4,user=admin,password=admin"})) << sim.errorString().toStdString();
    Start(rtsp.port(), true, sim.httpPort("gate"));
    ASSERT_TRUE(frame);
    QApplication::processEvents();
    auto* panel = qobject_cast<CDlgMapMng*>(frame->View()->TopBar().Emap());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isHidden());
    // The frame's reload reached the panel: the default map shows with its pin.
    ASSERT_TRUE(WaitFor([&] { return panel->MapView()->Pins().size() == 1; }, 5000));
    CMapPin* pin = panel->MapView()->Pins().front();
    ASSERT_TRUE(pin->Channel());
    EXPECT_EQ(pin->Channel()->GetName(), QStringLiteral("Gate 1"));

    OpenFromTopBar(TopTool::kEmap);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->DeviceTree()->topLevelItemCount(), 1);
    // On a desktop the window is sized again once the window manager has framed it, and the map
    // with its pin is centred again; the operator's double click comes after that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    ASSERT_TRUE(WaitFor([&] {
        return panel->screen()->availableGeometry().contains(panel->frameGeometry()) &&
               (QGuiApplication::platformName() != QLatin1String("xcb") || panel->frameGeometry() != panel->geometry());
    }));

    // The map finds the pin by the click's screen place, so the place is read at each click: the
    // window manager may move the panel once the video window has opened.
    auto doubleClickPin = [pin] {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(pin->mapToGlobal(QPoint(5, 5))),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pin, &click);
        QCoreApplication::sendPostedEvents();
    };
    doubleClickPin();
    AlarmVideoPopups& popups = frame->Parts().Find<AlarmOutputsPart>()->Popups();
    CMapVideoDlg* window = popups.Window(0);
    ASSERT_TRUE(window->IsInUse());
    EXPECT_TRUE(WaitFor([&] { return !window->VideoArea()->currentFrame().isNull(); }, 20000));
    // The window's stream joins the recorder's event connection beside, in its own lane: the
    // motion raised below reaches it once that is done.
    ThreadReaper::Instance().WaitAll();
    // The channel knows its window: a second double click brings that window forward; none
    // other opens. Closing the window takes the mark away.
    EXPECT_EQ(pin->Channel()->IsMapVideoOpen(), 1);
    EXPECT_EQ(pin->Channel()->GetMapVideoIndex(), 0);
    window->hide();
    doubleClickPin();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(popups.FreePopupSlot(), 1);

    // Motion on channel 1 of the recorder comes over its event channel, through the alarm
    // handling, to the pin: its alarm frame, and the normal one again after 10 to 11 steps of
    // the map's flash timer.
    const QImage normal = pin->grab().toImage();
    ASSERT_EQ(pin->Frame(), 0);
    auto* flashTimer = panel->MapView()->findChild<QTimer*>();
    ASSERT_TRUE(flashTimer && flashTimer->isActive());
    int steps = 0;
    QObject::connect(flashTimer, &QTimer::timeout, pin, [&steps] { ++steps; });
    sim.get("gate", QStringLiteral("/sim/alarm?ch=1&kind=motion&on=1"));
    ASSERT_TRUE(WaitFor([&] { return pin->Frame() == 1; }, 20000));
    steps = 0;
    sim.get("gate", QStringLiteral("/sim/alarm?ch=1&kind=motion&on=0"));
    EXPECT_NE(pin->grab().toImage(), normal);
    ASSERT_TRUE(WaitFor([&] { return pin->Frame() == 0; }, 20000));
    EXPECT_GE(steps, 10);
    EXPECT_LE(steps, 11);
    EXPECT_EQ(pin->grab().toImage(), normal);
    LogServer().Flush();
    EXPECT_EQ(GetQueryRowCount("select * from Alarm"), 1);

    window->close();
    EXPECT_FALSE(window->IsInUse());
    EXPECT_EQ(pin->Channel()->IsMapVideoOpen(), 0);
    EXPECT_EQ(pin->Channel()->GetMapVideoIndex(), -1);
}

// A new user's first map, all through the program's own menus and dialogs: the e-map opened from
// the top tool bar, edit mode on, a map added from the map tree's menu with a picture the file
// dialog hands over, channels 2 and 3 dragged onto the picture, the first renamed and the second
// deleted from the pin's menu; after a restart the map shows again with its pin, and deleting the
// map from its menu takes the row, the pin and the picture copy.
TEST_F(EmapProgramTest, AnOperatorAddsAMapPinsChannelsEditsAndDeletesThroughTheMenus) {
    SimRtspProcess sim(4, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port(), false);
    ASSERT_TRUE(frame);
    OpenFromTopBar(TopTool::kEmap);
    CDlgMapMng* panel = Panel();
    ASSERT_TRUE(panel && panel->isVisible());
    panel->resize(1000, 700);
    QApplication::processEvents();
    CMapToolDlg* tools = panel->ToolBar();
    Operator::Click(tools->ButtonById(CMapToolDlg::kEdit));
    ASSERT_TRUE(panel->IsEditMode());

    const QString chosen = dir.file("yard plan.jpg");
    QImage picture(800, 500, QImage::Format_RGB32);
    picture.fill(QColor(200, 214, 190));
    ASSERT_TRUE(picture.save(chosen));
    CMapConfigDlg::SetFileChooser([&](const QString&, const QString&, QWidget*) { return chosen; });
    ASSERT_TRUE(Operator::InDialog<CMapConfigDlg>(
        [&] { ChooseOnMapItem(panel, panel->MapTree()->topLevelItem(0), 10117); },
        [](CMapConfigDlg& dialog) {
            Operator::Click(dialog.BrowseButton());
            Operator::Click(dialog.OkButton());
        }));
    QTreeWidgetItem* root = panel->MapTree()->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("yard plan"));
    CMapView* view = panel->MapView();
    ASSERT_TRUE(view->m_bShowPicture);
    EXPECT_EQ(view->m_strMapID, QString::number(CDlgMapMng::MapIdOf(root->child(0))));

    ASSERT_TRUE(DragChannel(panel, QStringLiteral("Gate 2"), QPoint(120, 90)));
    ASSERT_TRUE(DragChannel(panel, QStringLiteral("Gate 3"), QPoint(320, 200)));
    ASSERT_EQ(view->Pins().size(), 2);
    EXPECT_EQ(GetQueryRowCount("select * from MapPinMng"), 2);

    // The first pin renamed through its properties dialog.
    ASSERT_TRUE(Operator::InDialog<CMapPinCfg>([&] { ChooseOnPin(PinNamed(view, QStringLiteral("Gate DVR Gate 2")), 10216); },
                                               [](CMapPinCfg& dialog) {
                                                   Operator::TypeInto(dialog.NameEdit(), QStringLiteral("Yard gate"));
                                                   Operator::Click(dialog.OkButton());
                                               }));
    ASSERT_TRUE(PinNamed(view, QStringLiteral("Yard gate")));
    EXPECT_EQ(GetQueryRowCount("select * from MapPinMng where PinName = 'Yard gate'"), 1);
    // The second deleted: its row goes and its channel may be pinned again.
    ASSERT_TRUE(ChooseOnPin(PinNamed(view, QStringLiteral("Gate DVR Gate 3")), 10215));
    EXPECT_EQ(view->Pins().size(), 1);
    EXPECT_EQ(GetQueryRowCount("select * from MapPinMng"), 1);

    Operator::Click(tools->ButtonById(CMapToolDlg::kEdit));
    EXPECT_FALSE(panel->IsEditMode());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().message, GetLangText(10913));

    TearDownSeams();
    CloseProgram(app, frame);
    Start(sim.port(), false);
    ASSERT_TRUE(frame);
    frame->showNormal();
    panel = Panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(WaitFor([&] { return panel->MapView()->Pins().size() == 1; }, 5000));
    ASSERT_TRUE(PinNamed(panel->MapView(), QStringLiteral("Yard gate")));
    QTreeWidgetItem* yard = panel->MapTree()->topLevelItem(0)->child(0);
    ASSERT_TRUE(yard);
    EXPECT_EQ(yard->text(0), QStringLiteral("yard plan"));
    const QString copy = MapPicturePath(VariantToString(OpenRecordset("select MapPath from MapMng").Field("MapPath")));
    EXPECT_TRUE(QFile::exists(copy));

    // The map deleted from its menu, confirmed in the question that follows.
    OpenFromTopBar(TopTool::kEmap);
    ASSERT_TRUE(panel->isVisible());
    Operator::Click(panel->ToolBar()->ButtonById(CMapToolDlg::kEdit));
    boxes.clear();
    ASSERT_TRUE(ChooseOnMapItem(panel, yard, 10199));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, GetLangText(10214));
    EXPECT_EQ(panel->MapTree()->topLevelItem(0)->childCount(), 0);
    EXPECT_FALSE(panel->MapView()->m_bShowPicture);
    EXPECT_TRUE(panel->MapView()->Pins().isEmpty());
    EXPECT_EQ(GetQueryRowCount("select * from MapMng"), 0);
    EXPECT_EQ(GetQueryRowCount("select * from MapPinMng"), 0);
    EXPECT_FALSE(QFile::exists(copy));
}

// The e-map and local playback fill the work area with their frames, so their title bars and close
// boxes are on the screen; every top-level window the program shows stays inside the work area.
TEST_F(EmapProgramTest, TopLevelWindowsStayInsideTheWorkAreaWithTheirFrames) {
    SimRtspProcess sim(1, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port(), false);
    ASSERT_TRUE(frame);
    OpenFromTopBar(TopTool::kEmap);
    OpenFromTopBar(TopTool::kLocalPlayback);
    ASSERT_TRUE(Panel()->isVisible());
    ASSERT_TRUE(frame->View()->TopBar().LocalPlayback()->isVisible());
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    const QWidget* const large[] = {Panel(), frame->View()->TopBar().LocalPlayback()};
    // (The main window is laid out for 1280 x 800 at least: on the 800 x 800 screen of the headless
    // platform it cannot fit, on a real desktop it must.)
    const bool roomForTheMainWindow = workArea.width() >= 1280 && workArea.height() >= 800;
    const auto shownWindows = [&] {
        QList<QWidget*> shown;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !window->isFullScreen() && (window != frame || roomForTheMainWindow)) shown << window;
        return shown;
    };
    // The window manager frames and sizes each window in steps that take their time on a busy
    // machine: the main window, shown normal again, passes through a frame of its whole client size
    // (title bar above the screen) for about 100 ms before it is placed. Only where they settle
    // counts: the frames are read once none of them has moved for half a second.
    const auto frames = [&] {
        QList<QRect> placed;
        for (const QWidget* window : shownWindows()) placed << window->frameGeometry();
        return placed;
    };
    QList<QRect> lastFrames = frames();
    QElapsedTimer still;
    still.start();
    WaitFor([&] {
        const QList<QRect> now = frames();
        if (now != lastFrames) {
            lastFrames = now;
            still.restart();
        }
        return still.elapsed() >= 500 &&
               std::all_of(std::begin(large), std::end(large), [&](const QWidget* w) { return w->frameGeometry() == workArea; });
    });
    for (const QWidget* window : large) EXPECT_EQ(window->frameGeometry(), workArea) << window->metaObject()->className();
    for (QWidget* window : shownWindows())
        EXPECT_TRUE(workArea.contains(window->frameGeometry()))
            << window->metaObject()->className() << " at " << window->frameGeometry().x() << ","
            << window->frameGeometry().y() << " " << window->frameGeometry().width() << "x"
            << window->frameGeometry().height() << " in " << workArea.width() << "x" << workArea.height();
}
