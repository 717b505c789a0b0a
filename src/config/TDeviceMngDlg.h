#pragma once
// The device manager: the configuration tree of areas, devices and channels on the left, the
// device or channel page of the clicked node on the right, and seven tool buttons that route to
// the tree's operations (add, rename and delete areas, add devices by hand or by LAN search,
// delete devices, open a device's web pages). The tree and the pages do the database work.
#include "Style/TBaseDialog.h"
#include "config/ConfigPageHooks.h"
#include "trees/TConfigTree.h"

class CChannelInfoDlg;
class CColorStatic;
class CPngButton;
class QLabel;
class QPushButton;
class TServerInfoDlg;

namespace DeviceMng {
constexpr int kTreeId = 12028;
constexpr int kAddArea = 1005;
constexpr int kDeleteArea = 1007;
constexpr int kModify = 1008;
constexpr int kManualAdd = 1009;
constexpr int kAutoSearch = 1010;
constexpr int kDeleteDevice = 1011;
constexpr int kWebConfig = 1012;
constexpr int kButtons[] = {kAddArea, kDeleteArea, kModify, kManualAdd, kAutoSearch, kDeleteDevice, kWebConfig};
// The node kind of "nothing selected" in the enable table.
constexpr int kNoSelection = 0;

// The buttons enabled for the kind of the selected node (TDeviceBase::GetType, or kNoSelection).
std::vector<int> EnabledButtons(int kind);
}  // namespace DeviceMng

class TDeviceMngDlg : public TBaseDialog, public IConfigTreeOwner, public IConfigPageOwner {
    Q_OBJECT
public:
    explicit TDeviceMngDlg(QWidget* parent = nullptr);
    ~TDeviceMngDlg() override;

    // IConfigTreeOwner: the tree shows the pages and asks for the buttons after every click.
    void ShowDevicePage(CIDevice* device, bool enabled) override;
    void ShowChannelPage(CIDevice* channel, bool enabled) override;
    void UpdateButtons() override;
    // IConfigPageOwner: the pages rename the tree's items after a save.
    TBaseTree* ConfigTree() override;

    TConfigTree* Tree() const { return m_tree; }
    TServerInfoDlg* DevicePage() const { return m_devicePage; }
    CChannelInfoDlg* ChannelPage() const { return m_channelPage; }
    QPushButton* Button(int id) const;
    // The image button at the top right that closes the manager.
    QPushButton* CloseButton() const;

    // The button commands, as a press runs them.
    void OnCommand(int buttonId);

    void OnInitDialog();

protected:
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The object of the tree's selected item; null when nothing is selected.
    CIDevice* SelectedObject() const;
    // Shows the page of the selected node and sets the buttons for it.
    void FollowSelection();
    void AddArea(CIDevice* selected);
    void OpenWebConfiguration(CIDevice* device);
    void ShowNoSelection(int textCode);
    void LayOut();

    TConfigTree* m_tree = nullptr;
    TServerInfoDlg* m_devicePage = nullptr;
    CChannelInfoDlg* m_channelPage = nullptr;
    CPngButton* m_close = nullptr;
    CColorStatic* m_title = nullptr;
    QLabel* m_hint = nullptr;
    std::vector<std::pair<int, QPushButton*>> m_buttons;
    bool m_initialised = false;
};

// Runs the device manager modally (through the trees' dialog seam).
void RunDeviceManager(QWidget* parent = nullptr);
// Points the configuration tree's dialogs at the real ones: the area dialog, the add-device
// dialog and the web configuration. The LAN search fills its own entry.
void InstallConfigTreeDialogs();
