#pragma once
// The local settings page: the folders, record disks and retention, log retention, the device
// libraries' reconnection setting, auto start, the preview options and the UI language of this
// PC. The top tool bar builds it once, hidden, and shows it from its settings entry; the close
// button only hides it, so it keeps what the operator entered between showings.
//
// The page edits the application's settings record and "Systemcfg.xml" only when the operator
// saves (OnSave); the language list restarts the program in the chosen language, saving first
// what the operator changed on the page and did not save yet, as OnSave does (a refusal ends the
// change).
#include "Style/TBaseDialog.h"
#include "shell/startup/SystemConfigRecord.h"

#include <QtCore/QStringList>
#include <cstdint>
#include <vector>

class CCheckListCtrl;
class CColorStatic;
class CPngButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgPath : public TBaseDialog {
    Q_OBJECT
public:
    static constexpr int kMaxDrives = 128;
    static constexpr unsigned kMinReserveMb = 10240;

    explicit CDlgPath(QWidget* parent = nullptr);

    // Builds the controls from the settings record; once.
    bool OnInitDialog();
    // Rewrites the free space of every listed drive (each time the page is shown).
    void RefreshFreeSpace();
    // The save button. True when every step passed and the settings file was written.
    bool OnSave();
    void OnLanguageChange(int index);

    // Runs the advanced (server) settings modally; needs the path-and-recording right.
    static void OpenAdvancedParam();

    // The controls, for tests and the operator's scripts.
    QLineEdit* PictureEdit() const { return m_picture; }
    QLineEdit* DownloadEdit() const { return m_download; }
    QLineEdit* ClipEdit() const { return m_clip; }
    QPushButton* BrowseButton(int index) const { return m_browse[index]; }
    CCheckListCtrl* DiskList() const { return m_disks; }
    QLineEdit* ReserveEdit() const { return m_reserve; }
    QLineEdit* SwitchTimeEdit() const { return m_switchTime; }
    QLineEdit* NormalDaysEdit() const { return m_normalDays; }
    QLineEdit* AlarmDaysEdit() const { return m_alarmDays; }
    QLineEdit* AlarmLogDaysEdit() const { return m_alarmLogDays; }
    QLineEdit* OperateLogDaysEdit() const { return m_operateLogDays; }
    QLineEdit* LockMinutesEdit() const { return m_lockMinutes; }
    QComboBox* DiskFullList() const { return m_diskFull; }
    QComboBox* RecordStreamList() const { return m_recordStream; }
    QComboBox* ReconnectList() const { return m_reconnect; }
    QComboBox* LanguageList() const { return m_language; }
    QCheckBox* AutoRunCheck() const { return m_autoRun; }
    QCheckBox* AutoLockCheck() const { return m_autoLock; }
    QCheckBox* PreviewSaveCheck() const { return m_previewSave; }
    QCheckBox* ShowPictureCheck() const { return m_showPicture; }
    QCheckBox* PopupAlarmCheck() const { return m_popupAlarm; }
    QPushButton* SaveButton() const { return m_save; }
    CPngButton* CloseButton() const { return m_close; }
    const QStringList& DiskRoots() const { return m_roots; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void PlaceControls();
    void SetControlTexts();
    void LoadFieldsFromRecord();
    void BuildLanguageList();
    void BuildDiskList();
    void FitDiskColumns();
    void ReadLanIni();
    void ChooseFolder(QLineEdit* field, int titleText);

    // Save steps that refuse; each shows its message and returns false.
    bool ReadNumberField(QLineEdit* field, unsigned& value);
    bool Refuse(int messageText, int captionText, QWidget* focus = nullptr);
    bool CheckLockMinutes(unsigned& minutes);
    // All checks of the save; fills next with the page's values only when every one passed.
    bool CheckFields(SystemConfigRecord& next);
    bool BuildRecordDisks(unsigned reserve, QString& disks);
    void ShowSaved();
    // Every value the operator can change on the page, as the page shows it now.
    QStringList ShownValues() const;
    // Whether the page shows values other than those it loaded or last saved.
    bool HasUnsavedValues() const;

    bool m_initialised = false;
    CColorStatic* m_title = nullptr;
    CPngButton* m_close = nullptr;
    std::vector<CColorStatic*> m_frames;
    std::vector<std::pair<QLabel*, int>> m_labels;  // label and its UI text
    std::vector<std::pair<QLabel*, QWidget*>> m_recordRows;      // the record disks' number rows
    std::vector<std::pair<QLabel*, QWidget*>> m_recordListRows;  // and their drop-down rows
    QLineEdit* m_picture = nullptr;
    QLineEdit* m_download = nullptr;
    QLineEdit* m_clip = nullptr;
    QPushButton* m_browse[3] = {nullptr, nullptr, nullptr};
    CCheckListCtrl* m_disks = nullptr;
    QLineEdit* m_reserve = nullptr;
    QLineEdit* m_switchTime = nullptr;
    QLineEdit* m_normalDays = nullptr;
    QLineEdit* m_alarmDays = nullptr;
    QComboBox* m_diskFull = nullptr;
    QComboBox* m_recordStream = nullptr;
    QLineEdit* m_alarmLogDays = nullptr;
    QLineEdit* m_operateLogDays = nullptr;
    QComboBox* m_reconnect = nullptr;
    QCheckBox* m_autoRun = nullptr;
    QCheckBox* m_previewSave = nullptr;
    QCheckBox* m_showPicture = nullptr;
    QCheckBox* m_popupAlarm = nullptr;
    QCheckBox* m_mainStream = nullptr;
    QComboBox* m_language = nullptr;
    QLabel* m_languageLabel = nullptr;
    QLabel* m_languageNote = nullptr;
    QPushButton* m_save = nullptr;
    QCheckBox* m_autoLock = nullptr;
    QLineEdit* m_lockMinutes = nullptr;
    QPushButton* m_advanced = nullptr;
    QStringList m_roots;
    std::vector<int64_t> m_shownFree;  // the free bytes each row shows, by row
    int m_appliedStreamType = 0;       // the record stream the recorder was last told of
    QStringList m_savedValues;         // ShownValues() as loaded or last saved
};
