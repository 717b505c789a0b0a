#pragma once
// The channel page of the device manager: shows one channel's ChannelMng row (name, protocol,
// stream type, recording plan, alarm-linkage plans and, for a recorder's channel, the RTSP port
// and connection mode) and stores it. After a stored change it renames the channel's items,
// rebuilds the tour groups, logs, and restarts or records the channel as the change needs.
#include <QtWidgets/QWidget>

class CIDevice;
class IConfigPageOwner;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CChannelInfoDlg : public QWidget {
    Q_OBJECT
public:
    explicit CChannelInfoDlg(QWidget* parent = nullptr);

    void SetOwner(IConfigPageOwner* owner) { m_owner = owner; }

    // Shows and loads the channel; null hides the page, empties the plan lists and forgets it.
    void SetChannel(CIDevice* channel);
    CIDevice* Channel() const { return m_channel; }

    // Refills the connection-mode, plan and schedule lists (the device manager calls it when it is
    // shown, so plans renamed meanwhile appear).
    void FillLists();
    void LoadChannelRow();
    bool IsChannelNameUsed(const QString& name, int devId, int channelId);

    // The commands.
    bool OnModify();
    void OnApplyStreamTypeToAll();

    enum Plan { PLAN_MOTION, PLAN_ALARM_INPUT, PLAN_VIDEO_LOST, PLAN_SHELTER, PLAN_COUNT };
    struct Fields {
        QLineEdit* channelNo = nullptr;
        QLineEdit* name = nullptr;
        QComboBox* protocol = nullptr;
        QComboBox* streamType = nullptr;
        QComboBox* recSchedule = nullptr;
        QComboBox* plans[PLAN_COUNT] = {};
        QLineEdit* rtspPort = nullptr;
        QComboBox* linkType = nullptr;
        QLabel* rtspPortLabel = nullptr;
        QLabel* linkTypeLabel = nullptr;
        QPushButton* modify = nullptr;
        QPushButton* applyToAll = nullptr;
    };
    const Fields& Controls() const { return m_fields; }

private:
    // The row's values that decide whether a running stream must reconnect.
    struct StreamValues {
        int linkType = 0, rtspPort = 0, protocol = 0, streamType = 0;
        bool operator==(const StreamValues&) const = default;
    };

    void CreateControls();
    void FillPlanLists();
    void FillScheduleList();
    void ShowLinkControls(bool show);
    bool CheckName(const QString& name);
    // A list's position; the loaded identifier when the list has no valid selection.
    static int Position(const QComboBox* list, int loaded);
    void AfterChannelSaved(const QString& name, const StreamValues& values, int oldSchedule, int newSchedule);
    void FollowScheduleChange(int newSchedule);

    Fields m_fields;
    IConfigPageOwner* m_owner = nullptr;
    CIDevice* m_channel = nullptr;
    StreamValues m_loaded;
    QString m_channelId;
    int m_devId = 0;
    int m_loadedPlans[PLAN_COUNT] = {};
    int m_loadedSchedule = 0;
};
