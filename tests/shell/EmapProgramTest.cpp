// The e-map inside the started program: the top tool bar makes the panel, the frame's reload
// shows the default map with its pin, a pin's double click shows the channel live in one of the
// frame's four pin video windows, and motion raised on the simulated recorder flashes the pin.
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/TDeviceCache.h"
#include "e2e/SimDvrSeams.h"
#include "e2e/StartupFixture.h"
#include "emap/CDlgMapMng.h"
#include "emap/CMapConfigDlg.h"
#include "emap/CMapToolDlg.h"
#include "emap/CMapPin.h"
#include "foundation/DbAccess.h"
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
        CDlgMapMng::SetMenuRunner({});
        CDlgMapMng::SetMapDialogRunner({});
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
            QDir().mkpath(GetProgramDir() + "MAP");
            QImage plan(640, 400, QImage::Format_RGB32);
            plan.fill(QColor(220, 226, 232));
            plan.save(GetProgramDir() + "MAP/gate.png");
            const qint64 map = ExecuteInsert(
                QStringLiteral("insert into MapMng (MapName, ParentMapID, MapPath, DefaultMap) values (?,?,?,?)"),
                {QStringLiteral("Gate"), -1, GetProgramDir() + "MAP/gate.png", QStringLiteral("true")});
            ExecuteInsert(QStringLiteral("insert into MapPinMng (MapID, PinX, PinY, ChannelID, DevID, PinName, IcoIndex,"
                                         " TextRgb) values (?,?,?,?,?,?,?,?)"),
                          {map, 100, 80, first, dvr, QStringLiteral("Gate DVR Gate 1"), 0, QStringLiteral("#ff0000")});
        });
        app = std::make_unique<CVantrelApp>(seams);
        ASSERT_TRUE(app->InitInstance({"vantrel", "--nosplash"}));
        frame = app->GetMainWnd();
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
    ASSERT_TRUE(pin->m_channel);
    EXPECT_EQ(pin->m_channel->GetName(), QStringLiteral("Gate 1"));

    frame->View()->TopBar().OnCommand(TopTool::kEmap);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->DeviceTree()->topLevelItemCount(), 1);

    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(pin->mapToGlobal(QPoint(5, 5))), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pin, &click);
    QCoreApplication::sendPostedEvents();
    AlarmVideoPopups& popups = frame->Parts().Find<AlarmOutputsPart>()->Popups();
    CMapVideoDlg* window = popups.Window(0);
    ASSERT_TRUE(window->IsInUse());
    EXPECT_TRUE(WaitFor([&] { return !window->VideoArea()->currentFrame().isNull(); }, 20000));
    // A second double click brings the same window forward; none other opens.
    QApplication::sendEvent(pin, &click);
    QCoreApplication::sendPostedEvents();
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
    EXPECT_EQ(GetQueryRowCount("select * from Alarm"), 1);

    window->close();
    EXPECT_FALSE(window->IsInUse());
}

// A new user's first map: the e-map opened from the top tool bar, a map added from the map tree's
// menu with a picture the file dialog hands over, edit mode on, channel 2 dragged onto the
// picture, edit mode off; after a restart the map shows again with its pin.
TEST_F(EmapProgramTest, AMapAddedThroughThePanelShowsItsPinAgainAfterARestart) {
    SimRtspProcess sim(4, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port(), false);
    ASSERT_TRUE(frame);
    frame->View()->TopBar().OnCommand(TopTool::kEmap);
    CDlgMapMng* panel = Panel();
    ASSERT_TRUE(panel && panel->isVisible());
    panel->resize(1000, 700);
    QApplication::processEvents();

    const QString chosen = dir.file("yard plan.jpg");
    QImage picture(800, 500, QImage::Format_RGB32);
    picture.fill(QColor(200, 214, 190));
    ASSERT_TRUE(picture.save(chosen));
    CMapConfigDlg::SetFileChooser([&](const QString&, const QString&, QWidget*) { return chosen; });
    CDlgMapMng::SetMenuRunner([](CMyMenu&, const QPoint&) { return CDlgMapMng::kAddCommand; });
    CDlgMapMng::SetMapDialogRunner([](CMapConfigDlg& dialog) {
        dialog.OnBrowse();
        dialog.OnOK();
        return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    CMapToolDlg* tools = panel->ToolBar();
    tools->ButtonById(CMapToolDlg::kEdit)->click();
    ASSERT_TRUE(panel->IsEditMode());
    QTreeWidget* maps = panel->MapTree();
    QTreeWidgetItem* root = maps->topLevelItem(0);
    panel->OnMapTreeRightClick(maps->visualItemRect(root).center());
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("yard plan"));
    ASSERT_TRUE(panel->MapView()->m_bShowPicture);

    // Channel 2 from the panel's device tree onto the picture.
    QTreeWidget* devices = panel->DeviceTree();
    devices->expandAll();
    const auto found = devices->findItems(QStringLiteral("Gate 2"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    const QPoint start = devices->visualItemRect(found[0]).center();
    CMapView* view = panel->MapView();
    const QPoint target = view->viewport()->mapToGlobal(view->ImageRect().topLeft() + QPoint(120, 90));
    auto mouse = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(devices->viewport()->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(devices->viewport(), &event);
    };
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, devices->viewport()->mapFromGlobal(target), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(view->Pins().size(), 1);
    EXPECT_EQ(GetQueryRowCount("select * from MapPinMng"), 1);
    tools->ButtonById(CMapToolDlg::kEdit)->click();
    EXPECT_FALSE(panel->IsEditMode());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().message, GetLangText(10913));

    TearDownSeams();
    CloseProgram(app, frame);
    Start(sim.port(), false);
    ASSERT_TRUE(frame);
    panel = Panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(WaitFor([&] { return panel->MapView()->Pins().size() == 1; }, 5000));
    CMapPin* pin = panel->MapView()->Pins().front();
    ASSERT_TRUE(pin->m_channel);
    EXPECT_EQ(pin->m_channel->GetName(), QStringLiteral("Gate 2"));
    EXPECT_EQ(panel->MapTree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("yard plan"));
}
