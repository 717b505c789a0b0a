/*
 * Lets the user tick channels in a tree and stores the result as the recording plan of those
 * channels. The tree is created late, on the first show or the first OK, and asks for the plan
 * through a callback. On OK the channels stored with the plan are read from the database and
 * compared with the ticks; the rows are changed in one transaction, and then the device tree
 * passes the change on to the channel objects.
 */
#include "config/schedules/TRecPlanCfgDlg.h"

#include "config/ConfigPageHooks.h"

#include "devices/CIDevice.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTransaction.h"
#include "foundation/DialogUnits.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "trees/TCheckBoxTree.h"
#include "trees/TVelTree.h"

#include <QtCore/QSet>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

namespace {
constexpr int kTreeControlId = 16124;
constexpr int kButtonStrip = 45;  // the buttons' strip below the tree
}  // namespace

// The buttons exist from here on because PlaceTree uses them without a check, while the tree
// follows in OnInitDialog.
TRecPlanCfgDlg::TRecPlanCfgDlg(QWidget* parent) : QDialog(parent) {
    resize(DialogUnitSize(219, 300));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &TRecPlanCfgDlg::OnOK);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// ui-text-ids: 11056 10293 10294
void TRecPlanCfgDlg::OnInitDialog() {
    // Both showEvent and OnOK come through here, and a second pass would create another tree.
    if (m_initialised) return;
    m_initialised = true;
    setWindowTitle(GetLangText(11056));
    m_buttons->button(QDialogButtonBox::Ok)->setText(GetLangText(10293));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(GetLangText(10294));
    m_tree = new TCheckBoxTree();
    // The callback reads m_planId whenever it is called, not now. It is handed over before
    // CreateTree so that the tree has it from the start.
    m_tree->SetRecordPlanSource([this] { return m_planId; });
    m_tree->CreateTree(kTreeControlId, this);
    m_tree->setDragEnabled(false);
    // Earlier resize events found no tree to place, so it gets its geometry here.
    PlaceTree();
}

void TRecPlanCfgDlg::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

void TRecPlanCfgDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceTree();
}

void TRecPlanCfgDlg::PlaceTree() {
    const QRect client = rect();
    if (m_tree) m_tree->setGeometry(client.adjusted(0, 0, 0, -kButtonStrip));
    // With a client height of 400 the tree takes the upper 355 pixels, and the buttons start at
    // 363 with a height of 29, which leaves a margin of 8 above and below.
    m_buttons->setGeometry(QRect(8, client.height() - kButtonStrip + 8, client.width() - 16, kButtonStrip - 16));
}

bool TRecPlanCfgDlg::OnOK() {
    // Makes sure that m_tree exists when OK is handled without a preceding show.
    OnInitDialog();
    std::vector<CIDevice*> ticked;
    m_tree->GetCheckedChannels(ticked);
    QSet<int> tickedIds;
    for (CIDevice* channel : ticked) tickedIds.insert(channel->GetID());

    // Every row in one transaction; the channel objects follow only once it is committed, so a
    // refused write leaves the database and the running program as they were.
    std::vector<int> cleared;
    {
        DbTransaction transaction(Database::Shared());
        Recordset rows = OpenRecordset(
            QStringLiteral("SELECT ChannelID FROM [ChannelMng] where RecScheduleID =? order by ChannelID asc"), {m_planId});
        // A failed query must not pass for a plan without channels, since unticked channels would
        // then keep the plan.
        if (!rows.IsOpen()) return false;
        for (; !rows.IsEOF(); rows.MoveNext()) {
            const int id = VariantToInt(rows.Field(QStringLiteral("ChannelID")));
            if (!tickedIds.contains(id)) cleared.push_back(id);
        }
        // Example for plan 4: the database holds channels 21, 22 and 23, and 22 and 30 are ticked.
        // Then 21 and 23 are set to 0, and 22 and 30 are written with 4.
        for (int id : cleared)
            if (!ExecuteSQL(QStringLiteral("update ChannelMng set RecScheduleID = 0 where ChannelID = ?"), {id}))
                return false;
        for (CIDevice* channel : ticked)
            if (!ExecuteSQL(QStringLiteral("update ChannelMng set RecScheduleID = ? where ChannelID = ?"),
                            {m_planId, channel->GetID()}))
                return false;
        if (!transaction.Commit()) return false;
    }

    if (g_pDeviceTree) {
        for (int id : cleared) g_pDeviceTree->SetChannelRecSchedule(id, 0);  // stops its recording
        // An idle channel put into the plan starts recording only when the plan is active now;
        // otherwise the schedule scan starts it when its time comes.
        const bool activeNow = ConfigPageIsInSchedule(m_planId);
        for (CIDevice* channel : ticked) {
            if (activeNow)
                g_pDeviceTree->ApplyChannelRecSchedule(channel, m_planId);
            else
                channel->SetRecScheduleID(m_planId);
        }
    }
    accept();
    return true;
}
