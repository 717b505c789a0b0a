#pragma once
// Arms devices with one week schedule in a single step: every device of the registry with its
// arming state and schedule, those armed with this schedule ticked; OK arms exactly the ticked
// devices with it and disarms the devices that were armed with it and are no longer ticked.
#include <QtWidgets/QDialog>

class CCheckListCtrl;

class TDeviceFormDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDeviceFormDlg(QWidget* parent = nullptr);

    // The schedule to arm with; set before the form is shown.
    void SetScheduleID(int id) { m_scheduleId = id; }
    int ScheduleID() const { return m_scheduleId; }
    CCheckListCtrl* List() const { return m_list; }

    void FillDefenceList();
    // Stores the arming in one transaction, then updates the device objects and closes; false
    // (form open, nothing changed) when the database refused.
    bool OnOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool SaveDefence();

    int m_scheduleId = 0;
    bool m_filled = false;
    CCheckListCtrl* m_list = nullptr;
};
