// The device manager with each page, both add dialogs and both pages as the device manager shows them, written into <build>/screenshots for a person to
// look at.
#include "PageTestSupport.h"

#include "config/CAreaAddDlg.h"
#include "config/CChannelInfoDlg.h"
#include "config/TAddServerDlg.h"
#include "config/TDeviceMngDlg.h"
#include "config/TServerInfoDlg.h"

#include <QtCore/QDir>
#include <QtWidgets/QComboBox>

namespace {
// Gives false when the picture can't be written, so the caller's EXPECT_TRUE reports it. mkpath
// also succeeds when the folder is already there, grab renders a widget that was never shown, and
// the file suffix selects the PNG format.
bool SaveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    return widget.grab().save(folder + name + QStringLiteral(".png"));
}
}  // namespace

using PageScreenshot = PageTest;

TEST_F(PageScreenshot, DeviceAndChannelPages) {
    TServerInfoDlg devicePage(&window);
    devicePage.resize(660, 570);
    devicePage.SelectDevice(m_cache->FindDeviceByDevID(ids.camera));
    EXPECT_TRUE(SaveScreenshot(devicePage, QStringLiteral("device_page")));

    // Written before the page is built, so whatever the page reads from the table already has link
    // type 1.
    ASSERT_TRUE(ExecuteSQL("update ChannelMng set ChnLinkType = 1 where ChannelID = ?", {ids.firstDvrChannel}));
    CChannelInfoDlg channelPage(&window);
    channelPage.resize(640, 560);
    channelPage.SetChannel(m_cache->FindChannel(ids.firstDvrChannel));
    EXPECT_TRUE(SaveScreenshot(channelPage, QStringLiteral("channel_page")));
}

TEST_F(PageScreenshot, DeviceManagerAndAddDialogs) {
    // The drawn skin, as beside the program.
    ASSERT_TRUE(QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/Skin"), programDir.file("Skin")));
    TDeviceMngDlg manager(&window);
    manager.show();
    TConfigTree* tree = manager.Tree();
    // One device and one channel, so that the loop brings up each of the two pages once.
    for (CIDevice* object : {m_cache->FindDeviceByDevID(ids.camera), m_cache->FindChannel(ids.firstDvrChannel)}) {
        QTreeWidgetItem* item = tree->ItemOf(object);
        ASSERT_NE(item, nullptr);
        tree->setCurrentItem(item);
        // Selecting an item in code emits no click signal, so the click handler is called
        // directly.
        tree->OnClickItem(object);
        const bool device = !object->IsChannel();
        // Exactly one page may be visible after a click. isVisible is true only when the parents
        // are shown too, which is why the manager was shown before the loop.
        EXPECT_EQ(manager.DevicePage()->isVisible(), device);
        EXPECT_EQ(manager.ChannelPage()->isVisible(), !device);
        // Nothing of the page is cut off by the dialog.
        QWidget* page = device ? static_cast<QWidget*>(manager.DevicePage()) : manager.ChannelPage();
        // childrenRect is in the page's own coordinates, so its bottom right corner is mapped to
        // the dialog before the comparison. A page that is itself larger than the dialog passes as
        // long as its controls fit.
        EXPECT_TRUE(manager.rect().contains(page->mapTo(&manager, page->childrenRect().bottomRight())));
        EXPECT_TRUE(SaveScreenshot(manager, device ? QStringLiteral("device_manager_device") : QStringLiteral("device_manager_channel")));
    }

    TAddServerDlg add(&window);
    add.m_areaName = QStringLiteral("Annex");
    add.show();
    add.Controls().deviceType->setCurrentIndex(0);
    EXPECT_TRUE(SaveScreenshot(add, QStringLiteral("add_device_dialog")));

    CAreaAddDlg area(&window);
    area.m_parentAreaName = QStringLiteral("Lobby");
    area.show();
    EXPECT_TRUE(SaveScreenshot(area, QStringLiteral("add_area_dialog")));
}
