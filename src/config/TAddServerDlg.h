#pragma once
// Adds one recorder or IP camera by hand to an area: checks what was typed, stores the DevMng row
// and its ChannelMng rows in one transaction, then creates the device and channel objects in the
// registry, the live tree and the device manager's configuration tree, so the device can be used
// at once. Ends with OK only when the device was stored (and, with a tree, registered).
#include "config/AddDeviceRules.h"

#include <QtWidgets/QDialog>

class CIDevice;
class QComboBox;
class QLineEdit;
class QPushButton;
class TConfigTree;

class TAddServerDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNameMaxChars = 32;
    static constexpr int kUserNameMaxChars = 10;
    static constexpr int kPasswordMaxChars = 15;

    explicit TAddServerDlg(QWidget* parent = nullptr);

    // Set by the caller before the run.
    int m_areaId = 0;
    QString m_areaName;
    // The device manager's configuration tree; with none, OK stores the rows but makes no objects.
    TConfigTree* m_configTree = nullptr;

    // The name of the device stored by the last OK.
    QString AddedName() const { return m_addedName; }
    CIDevice* AddedDevice() const { return m_addedDevice; }

    struct Fields {
        QLineEdit* name = nullptr;
        QLineEdit* address = nullptr;
        QLineEdit* devicePort = nullptr;
        QLineEdit* httpPort = nullptr;
        QLineEdit* userName = nullptr;
        QLineEdit* password = nullptr;
        QLineEdit* channelCount = nullptr;
        QLineEdit* areaName = nullptr;
        QComboBox* deviceType = nullptr;
        QComboBox* connectionMode = nullptr;
        QLineEdit* playbackPort = nullptr;
        QPushButton* ok = nullptr;
        QPushButton* cancel = nullptr;
        QPushButton* lanSearch = nullptr;
    };
    const Fields& Controls() const { return m_fields; }

    void OnInitDialog();
    void OnTypeChanged(int position);
    void OnConfirm();

    // Whether a DevMng row other than exceptDevId has this address and device port. Ports are
    // compared as numbers ("08000" is port 8000). Shared with the device page and the LAN search.
    static bool IsDeviceAddressUsed(const QString& address, const QString& port, int exceptDevId = 0);
    // Whether any registered device or channel shows exactly this name.
    static bool IsDeviceNameUsed(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    AddDeviceInput ReadFields() const;
    // The DevMng row and its channel rows, all or none; the new DevID, -1 when refused.
    int StoreRows(const AddDeviceInput& input, const DeviceTypeEntry& type, int linkType, const QString& playbackPort);
    // The objects of the stored rows in the registry and both trees; false when none was made.
    bool RegisterDevice(int devId);

    Fields m_fields;
    QString m_addedName;
    CIDevice* m_addedDevice = nullptr;
    bool m_initialised = false;
};
