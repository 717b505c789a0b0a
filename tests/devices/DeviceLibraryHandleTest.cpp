// Handle and login bookkeeping of the device libraries: nothing here needs a device,
// because a stream starts in the background and every call on a stale handle is a no-op.
#include "sdk/parvox/Parvox.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <gtest/gtest.h>

namespace {

// Checks the handle rules of the two device libraries by their return values alone. Record fills
// the login data that both take; a QM_NET stream also needs a handle from QM_NET_Login, while a
// Parvox stream starts from the data directly. In these tests 0 stands for a refused start or a
// call that did nothing, so a live handle is never 0.
media::DeviceLoginInfo Record(const char* address, int port, const char* user) {
    media::DeviceLoginInfo info{};
    media::SetLoginField(info.address, address);
    info.port = port;
    media::SetLoginField(info.user, user);
    info.protocol = 1;
    return info;
}

}  // namespace

TEST(DeviceLibraryHandles, LoginsAreSharedPerDeviceAndCounted) {
    const media::DeviceLoginInfo device = Record("127.0.0.1", 1, "admin");
    const media::DeviceLoginInfo other = Record("127.0.0.1", 1, "guest");
    const long first = QM_NET_Login(&device);
    ASSERT_NE(first, 0);
    EXPECT_EQ(QM_NET_Login(&device), first);
    // The same address and port with another user is a separate login, with its own handle and
    // count.
    const long second = QM_NET_Login(&other);
    EXPECT_NE(second, first);
    // Two logins with equal data gave one handle, so it takes two logouts to end it: the count
    // goes 2, 1, 0, and a third logout returns 0.
    EXPECT_EQ(QM_NET_LoginRefCount(first), 2);

    EXPECT_EQ(QM_NET_Logout(first), 1);
    EXPECT_EQ(QM_NET_LoginRefCount(first), 1);
    EXPECT_EQ(QM_NET_Logout(first), 1);
    EXPECT_EQ(QM_NET_LoginRefCount(first), 0);
    EXPECT_EQ(QM_NET_Logout(first), 0);  // already gone
    EXPECT_EQ(QM_NET_Logout(second), 1);

    // A zeroed record has no address, and like a null pointer it gets no handle.
    const media::DeviceLoginInfo empty{};
    EXPECT_EQ(QM_NET_Login(&empty), 0);
    EXPECT_EQ(QM_NET_Login(nullptr), 0);
}

TEST(DeviceLibraryHandles, StreamsNeedALoginAndStopOnce) {
    QM_NET_SetWaitTime(1, -1, 10);
    const media::DeviceLoginInfo device = Record("127.0.0.1", 1, "admin");
    EXPECT_EQ(QM_NET_ClientStart(12345, &device, 0), 0);  // no such login
    const long login = QM_NET_Login(&device);
    const long stream = QM_NET_ClientStart(login, &device, 0);
    ASSERT_NE(stream, 0);
    // The background start may have got to any stage by now, so only the range of a live stream's
    // state can be checked; after the stop it is -1.
    const int state = QM_NET_GetClientLinkState(stream);
    EXPECT_GE(state, 0);
    EXPECT_LE(state, 4);
    EXPECT_EQ(QM_NET_ClientStop(stream), 1);
    EXPECT_EQ(QM_NET_ClientStop(stream), 0);  // the grid and the pop-up may both close it
    EXPECT_EQ(Parvox_ClientStop(stream), 0);
    EXPECT_EQ(QM_NET_GetClientLinkState(stream), -1);
    QM_NET_Logout(login);

    const long parvox = Parvox_ClientStart(&device, 0);
    ASSERT_NE(parvox, 0);
    EXPECT_NE(parvox, stream);  // handles are never reused
    EXPECT_EQ(Parvox_ClientStop(parvox), 1);
    const media::DeviceLoginInfo empty{};
    EXPECT_EQ(Parvox_ClientStart(&empty, 0), 0);
}

TEST(DeviceLibraryHandles, CallsOnUnknownHandlesDoNothing) {
    const long unknown = 987654;
    // Values that no real measurement would give, so an untouched output can be told from one that
    // was set to 0.
    int kbps = -7, fps = -7;
    EXPECT_EQ(QM_NET_ClientStartRecord(unknown, "/tmp/never.avi", 60), 0);
    EXPECT_EQ(QM_NET_ClientStopRecord(unknown), 0);
    EXPECT_EQ(QM_NET_ClientCapturePicture(unknown, "/tmp/never.jpg", 0), 0);
    EXPECT_EQ(QM_NET_ClientSetWnd(unknown, nullptr), 0);
    EXPECT_EQ(QM_NET_GetBitStreamInfo(unknown, &kbps, &fps, nullptr, nullptr), 0);
    EXPECT_EQ(kbps, -7);
    // The unknown handle is refused by the Parvox and NET_ calls in the same way, with 0.
    EXPECT_EQ(Parvox_SetShowParam(unknown, 1, 2, 3, 4, 0), 0);
    EXPECT_EQ(Parvox_Ordinal7(unknown), 0);
    EXPECT_EQ(NET_SetRestoreFrame(unknown, 3), 0);
}
