#pragma once
// The week schedule editor: lists the schedules 1 to 15 that the main frame holds, shows the
// selected one in the week grid and saves its name and slots to its TimeSchedule row and then to
// the main frame's copy. From the selected schedule it opens the recording-plan dialog and the
// device arming form. Constructed without a parent, run modally, destroyed on return.
#include "Style/TBaseDialog.h"
#include "config/schedules/CScheduleWnd.h"
#include "config/schedules/PlanEditorLook.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TTimeScheduleDlg : public TBaseDialog {
    Q_OBJECT
public:
    explicit TTimeScheduleDlg(QWidget* parent = nullptr);
    ~TTimeScheduleDlg() override;

    void FillScheduleList();
    // A click on the list (the row under the mouse, -1 beside the rows) or a selection moved by key.
    void OnClickScheduleList(int row);
    // True when the schedule was stored (and then taken over by the main frame).
    bool OnBnClickedModify();
    void OnBnClickedRecPlan();
    void OnBnClickedDefence();

    int SelectedRow() const { return m_selectedRow; }
    QTreeWidget* List() const { return m_list; }
    CScheduleWnd* Grid() const { return m_grid; }
    QLineEdit* NameEdit() const { return m_name; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* RecPlanButton() const { return m_recPlan; }
    QPushButton* DefenceButton() const { return m_defence; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void LayOut();
    void LoadSchedule(int id);
    // The identifier of the selected row (column 1), 0 with none selected.
    int SelectedScheduleId() const;
    template <class Dialog>
    void RunForSelectedSchedule();

    EditorChrome m_chrome;
    QTreeWidget* m_list = nullptr;
    CScheduleWnd* m_grid = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_recPlan = nullptr;
    QPushButton* m_defence = nullptr;
    QPushButton* m_save = nullptr;
    int m_selectedRow = -1;
};
