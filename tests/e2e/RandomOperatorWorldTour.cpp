// The random operator's tour: two groups of the one channel, told apart by their layouts, with a
// dwell longer than any sequence, so that only the operator moves the tour on.
#include "e2e/RandomOperatorWorld.h"

#include "common/OperatorActions.h"
#include "common/WaitFor.h"
#include "e2e/FirstStartDevice.h"
#include "foundation/DbAccess.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "liveview/TPreviewToolDlg.h"
#include "Style/CPngButton.h"
#include "shell/frame/TChildView.h"

using namespace Operator;

namespace {

constexpr int kTourDwellSeconds = 3600;
constexpr int kTourText = 10798;      // the mode menu's tour
constexpr int kLiveViewText = 10797;  // and its live view
constexpr int kGroupsMenuText = 10641;

QString TourGroupName(int group) { return group == 0 ? QStringLiteral("Gate four") : QStringLiteral("Gate one"); }

}  // namespace

// The shipped database holds groups 1 to 4 out of the tour; the first two take the channel, as
// group management would have stored them for the registered user.
void RandomOperatorWorld::WriteTourGroups(const EnteredDeviceIds& ids) {
    const int user = VariantToInt(OpenRecordset(QStringLiteral("select max(UserID) as id from UserList")).Field("id"));
    for (int group = 0; group < 2; ++group) {
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("update GroupInfo set GroupName=?, Layout=?, Circle=1, Delay=? where ID=?"),
                               {TourGroupName(group), OperatorModel::TourLayout(group), kTourDwellSeconds, group + 1}));
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into GroupCHMng (GroupID, ChannelID, DevID, GroupSeq, UserID) "
                                              "values (?,?,?,0,?)"),
                               {group + 1, ids.channels.front(), ids.device, user}));
    }
}

void RandomOperatorWorld::ChoosePreviewMode(int textId) {
    const size_t questions = boxes.size();
    ASSERT_TRUE(ChooseMenuItem([&] { Click(view->PreviewBar().Button(PreviewTool::kPreviewMode)); }, {GetLangText(textId)}));
    // The program asks before it stops what the grid shows; the fixture answers OK.
    ASSERT_EQ(boxes.size(), questions + 1) << "no question before the grid was stopped";
}

void RandomOperatorWorld::StartTour() {
    ChoosePreviewMode(kTourText);
    m_tourGroup = 0;
}

void RandomOperatorWorld::StopTour() { ChoosePreviewMode(kLiveViewText); }

void RandomOperatorWorld::NextTourGroup() {
    CVideoPViewDlg* window = Grid().GetWnd(m_window);
    const int next = 1 - m_tourGroup;
    ASSERT_TRUE(ChooseMenuItem([&] { RightClick(window->VideoArea()); }, {GetLangText(kGroupsMenuText), TourGroupName(next)}));
    m_tourGroup = next;
}
