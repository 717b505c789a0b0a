#pragma once
// The device page of the device manager: shows one device's DevMng row (name, address, ports,
// login, arming, transfer server, off-line sound) and saves it. After a save that was stored it
// brings the running program up to date: the device object and its live-tree item, the item of
// the configuration tree, the operation log, the notification window, and the device's open
// streams when its connection data changed.
#include <QtWidgets/QWidget>

class CColorStatic;
class CIDevice;
class IConfigPageOwner;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

class TServerInfoDlg : public QWidget {
    Q_OBJECT
public:
    explicit TServerInfoDlg(QWidget* parent = nullptr);

    // The device manager, whose configuration tree shows the device's item.
    void SetOwner(IConfigPageOwner* owner) { m_owner = owner; }

    // Shows and loads the device; null hides the page and forgets it.
    bool SelectDevice(CIDevice* device);
    CIDevice* Device() const { return m_device; }

    // The commands.
    bool SaveDevice();
    void OnDefenceClicked();
    void BrowseSoundFile();
    void ApplyOfflineToAll();

    // The page's fields, for the device manager's layout and for tests that type into them.
    struct Fields {
        QLineEdit* name = nullptr;
        QLineEdit* address = nullptr;
        QLineEdit* devicePort = nullptr;
        QLineEdit* userName = nullptr;
        QLineEdit* password = nullptr;
        QLineEdit* channelCount = nullptr;
        QLineEdit* areaName = nullptr;
        QLineEdit* httpPort = nullptr;
        QComboBox* deviceType = nullptr;
        QCheckBox* arming = nullptr;
        QComboBox* armingSchedule = nullptr;
        QComboBox* transferServer = nullptr;
        QCheckBox* playSound = nullptr;
        QLineEdit* soundFile = nullptr;
        QComboBox* duration = nullptr;
        QPushButton* save = nullptr;
        QPushButton* browse = nullptr;
        QPushButton* applyToAll = nullptr;
    };
    const Fields& Controls() const { return m_fields; }

    bool IsNameUsed(const QString& name);
    // Whether another DevMng row has the same address and port texts (compared as typed).
    // 1 when the row (a device) or the object (a channel) took the values, 0 when the row refused.
    int ApplyOfflineHandling(CIDevice* object, int playSound, const QString& soundFile, int ringTime);
    // Plays again every open channel at or below the live-tree item.
    void RestartDeviceChannels(QTreeWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the form holds, as the save reads it.
    struct Values {
        QString name, address, devicePort, userName, password, httpPort, soundFile;
        int arming = 0, playSound = 0;
    };

    void CreateControls();
    void SetTexts();
    void LoadScheduleList();
    void LoadDevice();
    void FillTransferServers(int loadedVtduId);
    Values ReadFields() const;
    // The number of the first refused test (its message shown), 0 when every test passed.
    int CheckFields(const Values& values);
    int FirstRefusal(const Values& values);
    int SelectedTransferServer() const;
    int SelectedRingTime() const;
    bool WriteDeviceRow(const Values& values, int transferServer);
    void AfterDeviceSaved(const Values& values, int transferServer);

    Fields m_fields;
    IConfigPageOwner* m_owner = nullptr;
    CIDevice* m_device = nullptr;
    int m_arming = 0;
    // The address as the last load or save attempt read it; a taken address goes back to it.
    QString m_address;
    // The values as last loaded or saved: the reference for restarting the device's streams.
    Values m_loaded;
    int m_loadedTransferServer = 0;
};
