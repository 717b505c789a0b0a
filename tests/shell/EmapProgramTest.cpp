// The e-map inside the started program: the top tool bar makes the panel, the frame's reload
// shows the default map with its pin, an alarm flags the pin, and a pin's double click shows
// the channel live in one of the frame's four pin video windows.
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "e2e/StartupFixture.h"
#include "emap/CDlgMapMng.h"
#include "emap/CMapPin.h"
#include "foundation/DbAccess.h"
#include "platform/ProgramDir.h"
#include "platform/VideoSurface.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/frame/TChildView.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

namespace {

class EmapProgramTest : public StartupFixture {
protected:
    void TearDown() override {
        CloseProgram(app, app ? app->GetMainWnd() : nullptr);
        StartupFixture::TearDown();
    }

    // A DVR of the simulated device with four channels, a default map and a pin on channel 1,
    // written when the first user registers, before the trees read the database.
    void Start(int rtspPort) {
        AppSeams seams = Seams();
        auto registerUser = seams.runRegister;
        seams.runRegister = [registerUser, rtspPort] {
            const qint64 area = ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"),
                                              {QStringLiteral("Site")});
            const qint64 dvr = ExecuteInsert(
                QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP, DevPort, nType, ChannelNum, LoginName,"
                               " LoginPsw) values (?,?,?,?,1,4,?,?)"),
                {area, QStringLiteral("Gate DVR"), QStringLiteral("127.0.0.1"), rtspPort, QStringLiteral("admin"),
                 QStringLiteral("admin")});
            qint64 first = 0;
            for (int ch = 1; ch <= 4; ++ch) {
                const qint64 id = ExecuteInsert(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType,"
                                                               " ProtocolType, StreamType) values (?,?,?,1,1,1)"),
                                                {dvr, ch, QStringLiteral("Gate %1").arg(ch)});
                if (ch == 1) first = id;
            }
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
            return registerUser();
        };
        app = std::make_unique<CVantrelApp>(seams);
        ASSERT_TRUE(app->InitInstance({"vantrel", "--nosplash"}));
        frame = app->GetMainWnd();
    }

    std::unique_ptr<CVantrelApp> app;
    CMainFrame* frame = nullptr;
};

}  // namespace

TEST_F(EmapProgramTest, DefaultMapShowsItsPinWhichAnAlarmFlagsAndADoubleClickShowsLive) {
    SimRtspProcess sim(4, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port());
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

    AlarmOutputsPart* outputs = frame->Parts().Find<AlarmOutputsPart>();
    ASSERT_TRUE(outputs);
    outputs->FlashMapPin(pin->m_channel->GetUniqueID());
    EXPECT_EQ(pin->Frame(), 1);
    outputs->FlashMapPin(0xFFFFFFF0u);  // not a known channel: nothing happens

    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(pin->mapToGlobal(QPoint(5, 5))), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pin, &click);
    QCoreApplication::sendPostedEvents();
    AlarmVideoPopups& popups = outputs->Popups();
    CMapVideoDlg* window = popups.Window(0);
    ASSERT_TRUE(window->IsInUse());
    EXPECT_TRUE(WaitFor([&] { return !window->VideoArea()->currentFrame().isNull(); }, 20000));
    // A second double click brings the same window forward; none other opens.
    QApplication::sendEvent(pin, &click);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(popups.FreePopupSlot(), 1);
    window->close();
    EXPECT_FALSE(window->IsInUse());
}
