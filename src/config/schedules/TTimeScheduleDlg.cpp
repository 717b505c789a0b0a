/*
 * Edits the name and week slots of the stored schedules. A click or a key press in the list ends
 * in OnClickScheduleList, which records the row and loads its schedule into the grid and the name
 * field. Saving checks the name, writes the database row, and then updates the list and the copy
 * in the plan map. m_selectedRow is the shared state: saving and both sub-dialogs refuse to work
 * while it is -1, and the schedule id is derived from it.
 */
#include "config/schedules/TTimeScheduleDlg.h"

#include "Style/CColorStatic.h"
#include "config/ConfigPageHooks.h"
#include "config/schedules/TDeviceFormDlg.h"
#include "config/schedules/TRecPlanCfgDlg.h"
#include "foundation/DbAccess.h"
#include "foundation/DialogUnits.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/WinTypes.h"
#include "trees/DialogSeams.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace {
constexpr int kFirstSchedule = 1;
constexpr int kLastSchedule = 15;
constexpr int kNameChars = 32;
constexpr int kGridHeight = 350;
// ui-text-ids: 10737 10738 10788 10812 10122
constexpr int kNoRowText = 10737;
constexpr int kEmptyNameText = 10738;
constexpr int kNameLabelText = 10788;
constexpr int kSavedEvent = 10108;  // event-text-ids: 10108
}  // namespace

// ui-text-ids: 10993 11056 11123 10295
TTimeScheduleDlg::TTimeScheduleDlg(QWidget* parent) : TBaseDialog(parent) {
    resize(DialogUnitSize(614, 372));
    CreateControls();
    LayOut();
}

// Qt deletes the child list after this destructor body has run. Selection signals sent during that
// time must not reach an object that is already partly destroyed.
TTimeScheduleDlg::~TTimeScheduleDlg() { disconnect(m_list, nullptr, this, nullptr); }

void TTimeScheduleDlg::CreateControls() {
    m_chrome = AddEditorChrome(this, 10993);
    m_list = CreatePlanList(this);
    m_list->viewport()->installEventFilter(this);
    // OnClickScheduleList records the row before it moves the current item, so the change it
    // causes itself arrives here with an equal row and isn't handled again.
    FollowPlanSelection(m_list, this, [this](int row) {
        if (row != m_selectedRow) OnClickScheduleList(row);
    });
    m_nameLabel = CColorStatic::Create(this, GetLangText(kNameLabelText), 0);
    m_nameLabel->adjustSize();
    m_name = new QLineEdit(this);
    m_name->setMaxLength(kNameChars);
    m_recPlan = new QPushButton(GetLangText(11056), this);
    m_defence = new QPushButton(GetLangText(11123), this);
    m_save = new QPushButton(GetLangText(10295), this);
    for (QPushButton* button : {m_recPlan, m_defence, m_save}) {
        // Push buttons in a dialog are auto-default, so Enter in the name field could otherwise
        // press one of them.
        button->setAutoDefault(false);
        button->adjustSize();
    }
    connect(m_save, &QPushButton::clicked, this, &TTimeScheduleDlg::OnBnClickedModify);
    connect(m_recPlan, &QPushButton::clicked, this, &TTimeScheduleDlg::OnBnClickedRecPlan);
    connect(m_defence, &QPushButton::clicked, this, &TTimeScheduleDlg::OnBnClickedDefence);
    m_grid = new CScheduleWnd(this);
}

void TTimeScheduleDlg::LayOut() {
    const int w = width();
    const int h = height();
    // Centres the grid vertically: a height of 600 gives y0 = 125. The label, the name field and
    // the two buttons above it end 20 pixels higher, at 105.
    const int y0 = (h - kGridHeight) / 2;
    m_list->setGeometry(QRect(QPoint(w - 240, 50), QPoint(w - 40, h - 60)));
    m_grid->setGeometry(QRect(10, y0, w - 205 - 10, kGridHeight));
    m_grid->InitGrid();
    m_grid->show();
    const int labelWidth = m_nameLabel->width();
    const int rowTop = y0 - m_nameLabel->height() - 20;
    m_nameLabel->move(30, rowTop);
    m_name->setGeometry(labelWidth + 50, y0 - 20 - 20, 200, 20);
    m_recPlan->move(labelWidth + 300, y0 - m_recPlan->height() - 20);
    m_defence->move(labelWidth + 330 + m_defence->width(), y0 - m_defence->height() - 20);
    m_save->move(w - 500 - m_save->width(), h - m_save->height() - 60);
}

void TTimeScheduleDlg::showEvent(QShowEvent* event) {
    TBaseDialog::showEvent(event);
    // Showing the dialog again reads the schedules anew and goes back to the first row, so edits
    // that weren't saved are dropped.
    FillScheduleList();
}

bool TTimeScheduleDlg::eventFilter(QObject* watched, QEvent* event) {
    const int row = PressedPlanRow(m_list, watched, event);
    // Results below -1 stand for events that are no press on the list; -1 itself is a press beside
    // the rows and clears the selection. The event still goes on to the base class.
    if (row >= -1) OnClickScheduleList(row);
    return TBaseDialog::eventFilter(watched, event);
}

void TTimeScheduleDlg::FillScheduleList() {
    m_list->clear();
    m_selectedRow = -1;
    for (int id = kFirstSchedule; id <= kLastSchedule; ++id) {
        _UNIT_SCHEDULE schedule;
        // Ids without a schedule get no row, so row and id can differ: if 1 and 2 are missing,
        // schedule 3 stands in row 0. With no schedule at all, m_selectedRow stays -1.
        if (!PlanMapGetSchedule(id, schedule)) continue;
        AppendPlanRow(m_list, id, schedule.Name);
        if (m_list->topLevelItemCount() == 1) {
            m_list->setCurrentItem(m_list->topLevelItem(0));
            LoadSchedule(id);
            m_selectedRow = 0;
        }
    }
}

void TTimeScheduleDlg::OnClickScheduleList(int row) {
    // Has to be set before setCurrentItem below, because the selection callback compares against
    // it.
    m_selectedRow = row;
    if (row < 0) {
        m_list->clearSelection();
        m_grid->SetSchedule(_UNIT_SCHEDULE());
        return;
    }
    m_list->setCurrentItem(m_list->topLevelItem(row));
    LoadSchedule(PlanRowId(m_list, row));
}

void TTimeScheduleDlg::LoadSchedule(int id) {
    _UNIT_SCHEDULE schedule;
    // An id without a schedule leaves the grid and the name as they are.
    if (!PlanMapGetSchedule(id, schedule)) return;
    m_grid->SetSchedule(schedule);
    m_name->setText(schedule.Name);
}

int TTimeScheduleDlg::SelectedScheduleId() const { return PlanRowId(m_list, m_selectedRow); }

bool TTimeScheduleDlg::OnBnClickedModify() {
    const QString name = m_name->text();
    if (m_selectedRow < 0) {
        MyMessageBox(GetLangText(kNoRowText), GetLangText(10122), MB_OK).DoModal();
        return false;
    }
    if (RefuseName(name, kEmptyNameText, kNameLabelText, nullptr)) return false;
    const int id = SelectedScheduleId();
    if (IsPlanNameUsed("TimeSchedule", id, name)) {
        MyMessageBox(PlanNameUsedMessage(kNameLabelText, name),
                     GetLangText(10122), MB_OK)
            .DoModal();
        // Puts back the name shown in the list, which is the last one loaded or saved.
        m_name->setText(m_list->topLevelItem(m_selectedRow)->text(2));
        return false;
    }

    _UNIT_SCHEDULE schedule = m_grid->GetSchedule();
    // The values are bound by position: first the name, then the days in the order of Slots, which
    // must begin with Sunday to match the statement, and the id last.
    DbParams values{name};
    for (const auto& day : schedule.Slots) values.append(DayToDigits(day));
    values.append(id);
    // The row first: the running program takes the schedule over only once it is stored.
    if (!ExecuteSQL(QStringLiteral("update TimeSchedule set Name=?,Sunday=?, Monday=?,Tuesday=?,Wednesday=?, "
                                   "Thursday=?, Friday=?,Saturday=? where ID = ? "),
                    values))
        return false;

    m_list->topLevelItem(m_selectedRow)->setText(2, name);
    // The grid's copy can still carry the name it was loaded with, so the edited one is set before
    // the plan map takes the schedule.
    schedule.Name = name;
    PlanMapSetSchedule(id, schedule);
    const QString event = ConfigPageEventText(kSavedEvent);
    ReportSaved(event, event + name);
    return true;
}

// Dialog has to offer SetScheduleID and be accepted by RunTreeDialog. The id is set before the
// dialog runs because TRecPlanCfgDlg and TDeviceFormDlg work out their initial ticks from it.
template <class Dialog>
void TTimeScheduleDlg::RunForSelectedSchedule() {
    if (m_selectedRow < 0) {
        MyMessageBox(GetLangText(kNoRowText), GetLangText(10122), MB_OK).DoModal();
        return;
    }
    Dialog dialog(nullptr);
    // The identifier the row shows: the rows skip the schedules the main frame does not hold.
    dialog.SetScheduleID(SelectedScheduleId());
    RunTreeDialog(dialog);
}

void TTimeScheduleDlg::OnBnClickedRecPlan() { RunForSelectedSchedule<TRecPlanCfgDlg>(); }

void TTimeScheduleDlg::OnBnClickedDefence() { RunForSelectedSchedule<TDeviceFormDlg>(); }
