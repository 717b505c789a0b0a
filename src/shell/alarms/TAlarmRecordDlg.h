#pragma once
// The live alarm list: every alarm the main frame carries out (and its disk messages) is handed
// here and kept. The window shows all kept alarms or those of one type, newest first, numbered
// from the bottom; it can pop up by itself, on the new alarm's type, when an alarm arrives
// while it is hidden. Closing only hides it; it lives as long as the top tool bar.
//
//   auto* list = new TAlarmRecordDlg(bar, [] { return popupSetting; });
//   RegisterAlarmList(list);   // AddAlarmToList now reaches it
#include "Style/TBaseDialog.h"
#include "shell/alarms/AlarmListModel.h"
#include "shell/alarms/AlarmRecordStore.h"

#include <functional>
#include <map>

class CColorStatic;
class CPngButton;
class QPushButton;
class QTreeView;

namespace AlarmList {
constexpr int kFilterAll = 1577;
constexpr int kFilterMotion = 1578;
constexpr int kFilterVideoLoss = 1579;
constexpr int kFilterInput = 1011;
constexpr int kFilterOther = 1015;
constexpr int kList = 1580;
constexpr int kClose = 1018;
constexpr int kIdle = 43211;  // a hidden button without action
constexpr int kCmdClear = 32892;
constexpr int kCmdStopAlarm = 32935;
constexpr int kOtherAlarms = 40006;

// The newest rows the list shows; older ones stay in the store for a filter change.
constexpr int kMaxRows = 129;

struct FilterButton {
    int id;
    int text;  // UI text id
    int alarmType;
};
// In their order on the window, top to bottom.
// ui-text-ids: 10711 10705 10707 10706 10709
constexpr FilterButton kFilterButtons[] = {
    {kFilterAll, 10711, 0},
    {kFilterMotion, 10705, ALARM_MOTION},
    {kFilterVideoLoss, 10707, ALARM_VIDEO_LOST},
    {kFilterInput, 10706, ALARM_INPUT},
    {kFilterOther, 10709, kOtherAlarms},
};

// Whether a type has a filter button of its own (0, all alarms, does not count).
bool HasOwnFilter(int alarmType);

// The window's layout from the first filter button's rectangle: the five buttons under one
// another, 20 pixels apart from y 33, and the list right of them.
struct Layout {
    QRect buttons[5];
    QRect list;
};
Layout ArrangeControls(const QRect& client, const QRect& firstButton);
}  // namespace AlarmList

class TAlarmRecordDlg : public TBaseDialog {
    Q_OBJECT
public:
    // Whether a hidden list pops up on a new alarm (the "PopupAlarmWnd" setting, read each time).
    using PopupSetting = std::function<bool()>;

    explicit TAlarmRecordDlg(QWidget* parent, PopupSetting popupOnAlarm = {},
                             size_t storeCapacity = AlarmRecordStore::kDefaultCapacity);
    ~TAlarmRecordDlg() override;

    // Keeps a copy of the record (null: nothing), shows it on top when the filter lets it
    // through, and pops the hidden window up when the setting asks for it.
    void AddAlarmRecord(const _tagALARM_UINT* alarm);
    // Rebuilds the rows from the kept records of a type (0: all), newest first.
    void FilterByType(int alarmType);
    // What a filter button does: rebuild and remember the type.
    void ApplyFilter(int alarmType);
    // Deletes one row and the record it shows.
    void RemoveRow(int row);
    // Button clicks and menu commands.
    void OnCommand(int id);
    // The list's columns from a "heading,width;..." text (the UI text 10085 at creation).
    void SetColumns(const QString& definitions);
    // The row menu for a right click at a point of the list's viewport; no row, no menu.
    void OpenRowMenu(const QPoint& viewportPos);

    int FilterType() const { return m_filterType; }
    int ClickedRow() const { return m_clickedRow; }
    const AlarmRecordStore& Store() const { return m_store; }
    const AlarmListModel& Rows() const { return m_rows; }
    QTreeView* List() const { return m_list; }
    QPushButton* Button(int id) const;
    CPngButton* CloseButton() const { return m_close; }
    CColorStatic* Title() const { return m_title; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void ClearAll();
    QWidget* MainWindow() const;

    AlarmRecordStore m_store;
    AlarmListModel m_rows;
    PopupSetting m_popupOnAlarm;
    std::map<int, QPushButton*> m_buttons;
    QTreeView* m_list = nullptr;
    CPngButton* m_close = nullptr;
    CColorStatic* m_title = nullptr;
    int m_clickedRow = -1;
    int m_filterType = 0;
};

// Makes the list the process-wide alarm list that AddAlarmToList reaches. The list takes
// itself out again when it is destroyed.
void RegisterAlarmList(TAlarmRecordDlg* list);
