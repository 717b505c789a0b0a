#include "config/TDeviceMngDlg.h"

#include "Style/SkinLook.h"
#include "Style/CColorStatic.h"
#include "Style/CPngButton.h"
#include "Style/SkinPaths.h"
#include "config/CAreaAddDlg.h"
#include "config/CChannelInfoDlg.h"
#include "config/TAddServerDlg.h"
#include "config/TServerScanfDlg.h"
#include "config/TRemoteConfigDlg.h"
#include "config/TServerInfoDlg.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "platform/WindowPlacement.h"
#include "foundation/DialogUnits.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/WinTypes.h"
#include "trees/DialogSeams.h"
#include "trees/TreeHooks.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace DeviceMng;

namespace {
constexpr COLORREF kTitleColour = kSkinTitleColour;
// Adding and deleting areas and devices is for the administrators who may also open its menu.
constexpr int kEditingLevel = 1;

bool IsDeviceKind(int kind) { return kind == DEV_DVS || kind == DEV_IPC || kind == DEV_QMNVR; }

constexpr int kButtonTextMargin = 16;  // pixels
constexpr int kButtonPitch = 104;      // dialog units from one button column to the next
constexpr int kButtonGap = 6;          // pixels

// Button, text, template rectangle (dialog units).
struct ButtonLayout {
    int id, text, left, top, width, height;
};
// ui-text-ids: 10623 10625 10212 10624 10627 10626 10629
constexpr ButtonLayout kButtonLayout[] = {
    {kAddArea, 10623, 175, 33, 81, 36},     {kModify, 10212, 279, 33, 81, 16},
    {kDeleteDevice, 10626, 383, 33, 81, 16}, {kDeleteArea, 10625, 487, 33, 81, 16},
    {kAutoSearch, 10627, 279, 54, 81, 16},  {kManualAdd, 10624, 383, 54, 81, 16},
    {kWebConfig, 10629, 487, 54, 81, 16},
};

// The web configuration of a device; the kind is told only by the device manager.
void OpenRemoteConfig(const RemoteConfigRequest& request, int deviceKind, QWidget* parent) {
    TRemoteConfigDlg dialog(parent);
    dialog.m_address = request.address;
    dialog.m_userName = request.userName;
    dialog.m_password = request.password;
    dialog.m_httpPort = request.httpPort;
    dialog.m_devicePort = request.devicePort;
    dialog.m_vtduId = request.vtduId;
    dialog.m_deviceKind = deviceKind;
    dialog.m_reserved = 0;
    dialog.DoModal();
}

// The hint takes up to three lines left of the buttons, under the title; the tree starts below it.
QRect HintRect() {
    const QRect title = FixedDialogUnitRect(7, 6, 136, 13);
    const int left = FixedDialogUnitRect(19, 0, 0, 0).left(), buttonsLeft = FixedDialogUnitRect(175, 0, 0, 0).left();
    return QRect(QPoint(left, title.bottom() + 2), QPoint(buttonsLeft - 8, title.bottom() + 2 + 3 * 17));
}

QRect TreeRect(const QRect& client) {
    return QRect(QPoint(client.left() + 15, HintRect().bottom() + 4), QPoint(client.left() + 220, client.bottom() - 25));
}

// Both pages share one rectangle right of the tree.
QRect PageRect(const QRect& client) {
    const QRect tree = TreeRect(client);
    // Under the second row of buttons, wherever the tree starts.
    const int top = client.top() + 115;
    return QRect(tree.right() + 4, top, client.width() - 15 - tree.right(), client.bottom() - 26 - top);
}

// Which commands change the installation (and so need the editing rights).
bool ChangesInstallation(int buttonId) { return buttonId != kWebConfig; }
}  // namespace

std::vector<int> DeviceMng::EnabledButtons(int kind) {
    if (kind == kNoSelection) return {kAddArea};
    if (kind == DEV_AREA) return {kAddArea, kDeleteArea, kModify, kManualAdd, kAutoSearch};
    if (IsDeviceKind(kind)) return {kDeleteDevice, kWebConfig};
    return {};
}

// ui-text-ids: 10992 10888
TDeviceMngDlg::TDeviceMngDlg(QWidget* parent) : TBaseDialog(parent) {
    resize(FixedDialogUnitRect(0, 0, 604, 418).size());
    m_tree = new TConfigTree(this);
    m_devicePage = new TServerInfoDlg(this);
    m_channelPage = new CChannelInfoDlg(this);
    m_close = new CPngButton(this);
    m_close->setGeometry(FixedDialogUnitRect(581, 3, 16, 14));
    m_title = CColorStatic::Create(this, GetLangText(10992), kTitleColour);
    m_title->setGeometry(FixedDialogUnitRect(7, 6, 136, 13));
    m_hint = new QLabel(GetLangText(10888), this);
    m_hint->setGeometry(HintRect());
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (const ButtonLayout& layout : kButtonLayout) {
        auto* button = new QPushButton(GetLangText(layout.text), this);
        QRect rect = FixedDialogUnitRect(layout.left, layout.top, layout.width, layout.height);
        // A longer translation widens its button into the gap before the next one.
        const int textWidth = button->fontMetrics().horizontalAdvance(button->text()) + kButtonTextMargin;
        rect.setWidth(qBound(rect.width(), textWidth, FixedDialogUnitRect(0, 0, kButtonPitch, 0).width() - kButtonGap));
        button->setGeometry(rect);
        button->setAutoDefault(false);
        const int id = layout.id;
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons.emplace_back(id, button);
    }
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    OnInitDialog();
    // A selection reached with the arrow keys, or cleared by a click beside the items, is the one
    // the buttons act on, so pages and buttons follow every change, not only mouse clicks.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &TDeviceMngDlg::FollowSelection);
}

TDeviceMngDlg::~TDeviceMngDlg() {
    // The pages and the tree go with the window; the objects they show belong to the registry.
    disconnect(m_tree, nullptr, this, nullptr);
    m_tree->SetOwner(nullptr);
}

void TDeviceMngDlg::FollowSelection() {
    CIDevice* selected = SelectedObject();
    m_tree->OnClickItem(selected);
    if (!selected) UpdateButtons();
}

void TDeviceMngDlg::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    m_close->LoadImage(SkinFile(QStringLiteral("vista\\close.png")), false);
    m_tree->CreateTree(kTreeId, this);
    m_tree->SetOwner(this);
    m_tree->SetDragEnabled(false);  // the configuration tree never starts a drag
    m_devicePage->SetOwner(this);
    m_channelPage->SetOwner(this);
    m_devicePage->hide();
    m_channelPage->hide();
    LayOut();
    UpdateButtons();
}

void TDeviceMngDlg::LayOut() {
    // The pages are laid out in the units of their own templates; when the rectangle the dialog
    // gives them is smaller than their fields need, the dialog grows rather than cut them off.
    QSize needed;
    for (QWidget* page : {static_cast<QWidget*>(m_devicePage), static_cast<QWidget*>(m_channelPage)})
        needed = needed.expandedTo(QSize(page->childrenRect().right(), page->childrenRect().bottom()) + QSize(8, 8));
    const QRect page = PageRect(rect());
    if (page.width() < needed.width() || page.height() < needed.height())
        resize(width() + qMax(0, needed.width() - page.width()), height() + qMax(0, needed.height() - page.height()));
    const QRect client = rect();
    m_tree->setGeometry(TreeRect(client));
    m_devicePage->setGeometry(PageRect(client));
    m_channelPage->setGeometry(PageRect(client));
}

void TDeviceMngDlg::setVisible(bool visible) {
    // Placed before the window is mapped (see CentreWindow).
    if (visible && !isVisible()) CentreWindow(this);
    TBaseDialog::setVisible(visible);
}

void TDeviceMngDlg::showEvent(QShowEvent* event) {
    // Plans and schedules may have been renamed since the page was made.
    m_channelPage->FillLists();
    TBaseDialog::showEvent(event);
}

void TDeviceMngDlg::keyPressEvent(QKeyEvent* event) {
    // Neither Enter nor Escape closes the dialog or presses one of its buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TBaseDialog::keyPressEvent(event);
}

TBaseTree* TDeviceMngDlg::ConfigTree() { return m_tree; }

QPushButton* TDeviceMngDlg::Button(int id) const {
    for (const auto& [buttonId, button] : m_buttons)
        if (buttonId == id) return button;
    return nullptr;
}

QPushButton* TDeviceMngDlg::CloseButton() const { return m_close; }

void TDeviceMngDlg::ShowDevicePage(CIDevice* device, bool enabled) {
    m_devicePage->SelectDevice(device);
    m_devicePage->setEnabled(enabled);
}

void TDeviceMngDlg::ShowChannelPage(CIDevice* channel, bool enabled) {
    m_channelPage->SetChannel(channel);
    m_channelPage->setEnabled(enabled);
}

CIDevice* TDeviceMngDlg::SelectedObject() const {
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    return selected.isEmpty() ? nullptr : TBaseTree::ItemObject(selected.first());
}

void TDeviceMngDlg::UpdateButtons() {
    for (const auto& entry : m_buttons) entry.second->setEnabled(false);
    CIDevice* selected = SelectedObject();
    for (int id : EnabledButtons(selected ? selected->GetType() : kNoSelection))
        if (QPushButton* button = Button(id)) button->setEnabled(true);
}

// The standard message box of the window framework: OK only, the application's title as caption.
void TDeviceMngDlg::ShowNoSelection(int textCode) {
    MyMessageBox(GetLangText(textCode), QCoreApplication::applicationName(), MB_OK, this).DoModal();
}

// ui-text-ids: 11211 11212 11213 11214 10616 10292
void TDeviceMngDlg::OnCommand(int buttonId) {
    const bool mayEdit = TreeUserHasRight(USER_RIGHT_EDIT_DEVICES) &&
                         (!ChangesInstallation(buttonId) || TreeLoggedInUser().userLevel == kEditingLevel);
    if (!mayEdit) {
        MyMessageBox(GetLangText(10616), GetLangText(10292), MB_OK, this).DoModal();
        return;
    }
    CIDevice* selected = SelectedObject();
    const int kind = selected ? selected->GetType() : kNoSelection;
    const bool device = IsDeviceKind(kind);
    const bool area = kind == DEV_AREA;
    switch (buttonId) {
    case kAddArea:
        if (!selected && m_tree->topLevelItemCount() > 0) return ShowNoSelection(11211);
        // A new area goes under an area (or beside a device), never under a channel.
        if (selected && !area && !device) return ShowNoSelection(11212);
        AddArea(selected);
        break;
    case kDeleteArea:
        if (!area) return ShowNoSelection(11212);
        m_tree->DeleteArea(selected);
        break;
    case kModify:
        if (!selected) return ShowNoSelection(11212);
        if (area) m_tree->ModifyArea(selected);
        break;
    case kManualAdd:
        if (!selected) return ShowNoSelection(11212);
        if (area) m_tree->ManualAddDevice(selected);
        return;  // the buttons stay as they were
    case kAutoSearch:
        if (!selected) return ShowNoSelection(11212);
        if (area) m_tree->AutoSearchDevices();
        break;
    case kDeleteDevice:
        if (!selected) return ShowNoSelection(11213);
        if (device) m_tree->DeleteDevice(selected);
        break;
    case kWebConfig:
        if (!selected) return ShowNoSelection(11214);
        if (kind == DEV_IPC || kind == DEV_QMNVR) OpenWebConfiguration(selected);
        break;
    default: return;
    }
    UpdateButtons();
}

void TDeviceMngDlg::AddArea(CIDevice* selected) {
    if (!selected) return m_tree->AddArea(nullptr);
    if (IsDeviceKind(selected->GetType())) {
        // Beside the device: under the area that holds it.
        QTreeWidgetItem* item = m_tree->ItemOf(selected);
        QTreeWidgetItem* parent = item ? item->parent() : nullptr;
        return m_tree->AddArea(parent ? TBaseTree::ItemObject(parent) : nullptr);
    }
    m_tree->AddArea(selected);
}

void TDeviceMngDlg::OpenWebConfiguration(CIDevice* device) {
    RemoteConfigRequest request;
    request.address = device->GetIP();
    request.userName = device->GetUserName();
    request.password = device->GetPassword();
    request.httpPort = device->GetHttpPort();
    request.devicePort = device->GetPort();
    request.vtduId = device->GetVtduID();
    OpenRemoteConfig(request, device->GetType(), this);
}

void RunDeviceManager(QWidget* parent) {
    TDeviceMngDlg dialog(parent);
    RunTreeDialog(dialog);
}

void InstallConfigTreeDialogs() {
    ConfigTreeDialogs& dialogs = GetConfigTreeDialogs();
    dialogs.runAreaDialog = [](const AreaDialogRequest& request) -> std::optional<AreaDialogResult> {
        CAreaAddDlg dialog;
        dialog.m_mode = request.mode;
        dialog.m_areaName = request.name;
        dialog.m_parentAreaName = request.parentName;
        dialog.m_parentAreaId = request.parentId;
        dialog.m_areaId = request.areaId;
        if (RunTreeDialog(dialog) != QDialog::Accepted) return std::nullopt;
        return AreaDialogResult{dialog.m_areaName, dialog.m_areaId};
    };
    dialogs.runAddDevice = [](IConfigTreeOwner* owner, int areaId,
                              const QString& areaName) -> std::optional<QString> {
        TAddServerDlg dialog;
        dialog.m_areaId = areaId;
        dialog.m_areaName = areaName;
        if (auto* pageOwner = dynamic_cast<IConfigPageOwner*>(owner))
            dialog.m_configTree = qobject_cast<TConfigTree*>(pageOwner->ConfigTree());
        if (RunTreeDialog(dialog) != QDialog::Accepted) return std::nullopt;
        return dialog.AddedName();
    };
    dialogs.runLanSearch = [](TConfigTree* tree) {
        TServerScanfDlg dialog(tree);
        RunTreeDialog(dialog);
    };
    dialogs.runRemoteConfig = [](const RemoteConfigRequest& request) { OpenRemoteConfig(request, 0, nullptr); };
}
