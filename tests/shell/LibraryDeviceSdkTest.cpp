// The program's real device libraries behind the start-up seam: the main frame's "log out
// every session" reaches the QMAGRAccess logins, and clean-up ends what is left.
#include "devices/QmLoginHandles.h"
#include "sdk/qmagraccess/QmAgrAccess.h"
#include "shell/startup/DeviceSdk.h"
#include "shell/startup/LibraryDeviceSdk.h"

#include <gtest/gtest.h>

TEST(LibraryDeviceSdkTest, LogoutAllEndsEveryListedLoginAndCleanupStopsTheLibraries) {
    SetDeviceSdk(std::make_unique<LibraryDeviceSdk>());
    ASSERT_EQ(StartNetworkSdks(-1), 1);
    EXPECT_EQ(SetNetWaitTime(10), 1);

    media::DeviceLoginInfo camera{}, recorder{};
    media::SetLoginField(camera.address, "127.0.0.1");
    camera.port = 1;
    media::SetLoginField(recorder.address, "127.0.0.2");
    recorder.port = 1;
    const long first = QM_NET_Login(&camera), second = QM_NET_Login(&recorder);
    ASSERT_TRUE(first && second && first != second);
    g_QmLoginHandles = {first, second};

    GetDeviceSdk().QmLogoutAll();
    EXPECT_TRUE(g_QmLoginHandles.empty());
    EXPECT_EQ(QM_NET_LoginRefCount(first), 0);
    EXPECT_EQ(QM_NET_LoginRefCount(second), 0);

    const long left = QM_NET_Login(&camera);
    StopNetworkSdks();
    EXPECT_EQ(QM_NET_LoginRefCount(left), 0);
    SetDeviceSdk(nullptr);
}
