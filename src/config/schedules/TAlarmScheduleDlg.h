#pragma once
// The alarm-linkage plan editor: lists the plans 1 to 15 that the main frame holds and saves the
// selected one (name, sound, recording, pop-up, preset) to its Trigger row and then to the main
// frame's plan, which the alarm handling uses from then on. Plans are never added or removed.
#include "Style/TBaseDialog.h"
#include "config/schedules/PlanEditorLook.h"
#include "config/schedules/PlanRecords.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSoundEffect;
class SoundFileCopies;
class QTreeWidget;

class TAlarmScheduleDlg : public TBaseDialog {
    Q_OBJECT
public:
    // Plays a wave file once; the program's is Qt Multimedia, tests record the call.
    using SoundPlayer = std::function<void(const QString& file)>;
    static void SetTestSoundPlayer(SoundPlayer player);

    explicit TAlarmScheduleDlg(QWidget* parent = nullptr);
    ~TAlarmScheduleDlg() override;

    void FillPlanList();
    // A click on the plan list: the row under the mouse, -1 beside the rows.
    void OnPlanListClick(int row);
    // True when the plan was stored (and then taken over by the main frame).
    bool OnSavePlan();
    void OnBrowseSound();
    void OnTestSound();
    void OnAlarmRecordCheck();

    int SelectedRow() const { return m_selectedRow; }
    struct Fields {
        QTreeWidget* list = nullptr;
        QLineEdit* name = nullptr;
        QCheckBox* sound = nullptr;
        QLineEdit* soundFile = nullptr;
        QPushButton* browse = nullptr;
        QPushButton* test = nullptr;
        QComboBox* ringTime = nullptr;
        QCheckBox* record = nullptr;
        QComboBox* recordTime = nullptr;
        QCheckBox* popup = nullptr;
        QCheckBox* emap = nullptr;      // not shown: carried from the loaded plan
        QCheckBox* writeLog = nullptr;  // not shown: carried from the loaded plan
        QComboBox* preset = nullptr;
        QPushButton* save = nullptr;
    };
    const Fields& Controls() const { return m_fields; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void LoadPlan();
    _ALARM_LINKAGE RecordFromFields(int id) const;
    int SelectedPreset() const;

    EditorChrome m_chrome;
    Fields m_fields;
    int m_selectedRow = -1;
    bool m_listFilled = false;
    std::unique_ptr<SoundFileCopies> m_testSoundCopies;  // before the effect, which plays them
    std::unique_ptr<QSoundEffect> m_testSound;
};
