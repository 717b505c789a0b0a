// Both pages as the device manager shows them, written into <build>/screenshots for a person to
// look at.
#include "PageTestSupport.h"

#include "config/CChannelInfoDlg.h"
#include "config/TServerInfoDlg.h"

#include <QtCore/QDir>

namespace {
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

    ASSERT_TRUE(ExecuteSQL("update ChannelMng set ChnLinkType = 1 where ChannelID = ?", {ids.firstDvrChannel}));
    CChannelInfoDlg channelPage(&window);
    channelPage.resize(640, 560);
    channelPage.SetChannel(m_cache->FindChannel(ids.firstDvrChannel));
    EXPECT_TRUE(SaveScreenshot(channelPage, QStringLiteral("channel_page")));
}
