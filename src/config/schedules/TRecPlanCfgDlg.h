#pragma once
// Puts channels on one week schedule as their recording plan: the installation as a check-box
// tree with the plan's channels ticked; OK makes exactly the ticked channels use the plan.
#include <QtWidgets/QDialog>

class QDialogButtonBox;
class TCheckBoxTree;

class TRecPlanCfgDlg : public QDialog {
    Q_OBJECT
public:
    explicit TRecPlanCfgDlg(QWidget* parent = nullptr);

    void SetScheduleID(int id) { m_planId = id; }
    int ScheduleID() const { return m_planId; }
    TCheckBoxTree* Tree() const { return m_tree; }

    // Stores the assignment in one transaction, then brings the channel objects in line and
    // closes; false (dialog open, nothing changed) when the database refused.
    bool OnOK();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    void PlaceTree();

    int m_planId = 0;
    bool m_initialised = false;
    TCheckBoxTree* m_tree = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
