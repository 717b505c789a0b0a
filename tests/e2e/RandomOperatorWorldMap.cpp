// The random operator's e-map: the default map holds a pin of the channel, whose video opens in
// the same floating windows the alarm pop-ups use.
#include "e2e/RandomOperatorWorld.h"

#include "common/OperatorActions.h"
#include "common/WaitFor.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/SimDvrSeams.h"
#include "emap/CDlgMapMng.h"
#include "emap/CMapPin.h"
#include "foundation/DbAccess.h"
#include "Style/CPngButton.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TDlgBottomTool.h"

#include <QtCore/QCoreApplication>

using namespace Operator;

namespace {

// Ends a wait that went wrong; the map and the video open in well under a second.
constexpr int kMapShowsMs = 10000;

}  // namespace

void RandomOperatorWorld::WriteMapWithPin(const EnteredDeviceIds& ids) {
    const qint64 map = InsertDefaultMap(QStringLiteral("Yard"), QStringLiteral("yard.png"));
    ASSERT_GT(map, 0);
    ASSERT_GT(ExecuteInsert(QStringLiteral("insert into MapPinMng (MapID, PinX, PinY, ChannelID, DevID, PinName, IcoIndex,"
                                           " TextRgb) values (?,?,?,?,?,?,0,'#ff0000')"),
                            {map, 200, 150, ids.channels.front(), ids.device, QStringLiteral("Gate pin")}),
              0);
}

namespace {

// The e-map from the top bar, its one pin on the screen.
CMapPin* ShowMapPin(TChildView* view) {
    auto* emap = qobject_cast<CDlgMapMng*>(view->TopBar().Emap());
    if (!emap || !Click(view->TopBar().Button(TopTool::kEmap))) return nullptr;
    CMapPin* pin = nullptr;
    WaitFor([&] {
        const QList<CMapPin*>& pins = emap->MapView()->Pins();
        pin = emap->isVisible() && pins.size() == 1 && pins.front()->isVisible() ? pins.front() : nullptr;
        return pin != nullptr;
    }, kMapShowsMs);
    return pin;
}

}  // namespace

void RandomOperatorWorld::OpenMapVideo() {
    CMapPin* pin = ShowMapPin(view);
    ASSERT_TRUE(pin) << "the e-map shows no pin of the channel";
    ASSERT_TRUE(DoubleClick(pin));
    ASSERT_TRUE(WaitFor([&] { return ShownPopup() != nullptr; }, kMapShowsMs)) << "the pin's video did not open";
    ASSERT_TRUE(CloseWithTitleBar(view->TopBar().Emap()));
}

void RandomOperatorWorld::CloseMapVideo() {
    CMapPin* pin = ShowMapPin(view);
    ASSERT_TRUE(pin) << "the e-map shows no pin of the channel";
    ASSERT_TRUE(DoubleClick(pin));
    // The pin hands its double click on to the map by a posted message, as a hand's next click
    // would follow it: the open video comes forward before the operator reaches for its title bar.
    QCoreApplication::sendPostedEvents();
    CMapVideoDlg* video = ShownPopup();
    ASSERT_TRUE(video) << "the pin's video is not shown";
    ASSERT_TRUE(CloseWithTitleBar(video));
    ASSERT_TRUE(WaitFor([&] { return !video->IsInUse(); }));
    ASSERT_TRUE(CloseWithTitleBar(view->TopBar().Emap()));
}

void RandomOperatorWorld::CheckPopupsInUse(const OperatorModel& model, const std::string& step) {
    AlarmVideoPopups& popups = frame->Parts().Find<AlarmOutputsPart>()->Popups();
    int inUse = 0;
    for (int i = 0; i < AlarmVideoPopups::kWindowCount; ++i) inUse += popups.Window(i)->IsInUse() ? 1 : 0;
    EXPECT_EQ(inUse, model.popupOpen ? 1 : 0) << step << ": floating video windows in use";
}
