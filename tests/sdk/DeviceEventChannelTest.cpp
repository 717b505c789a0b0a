// A device's event channel reads below the program's priority: a flood parsed as fast as it comes
// gives way to the UI thread when the machine runs out of cores.
#include "common/SimDeviceProcess.h"
#include "common/WaitFor.h"
#include "sdk/qmagraccess/DeviceEventChannel.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>

TEST(DeviceEventChannel, ItsThreadRunsBelowTheThreadThatStartedIt) {
    const int startedAt = ::getpriority(PRIO_PROCESS, 0);
    if (startedAt >= 19) GTEST_SKIP() << "the test already runs at the lowest priority";
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=nvr1,kind=nvr,channels=1,user=admin,password=s3cret"})) << qPrintable(sim.errorString());
    devevents::ChannelTarget target;
    target.address = "127.0.0.1";
    target.port = sim.httpPort("nvr1");
    target.user = "admin";
    target.password = "s3cret";
    std::atomic<int> readAt{-100};
    devevents::DeviceEventChannel channel(target, [&](const devevents::EventRecord&) {
        readAt = ::getpriority(PRIO_PROCESS, 0);  // on Linux, this thread's own
    });
    channel.Start();
    ASSERT_TRUE(WaitFor([&] { return readAt != -100; })) << "the device's greeting never came";
    channel.Stop();
    EXPECT_EQ(readAt, std::min(19, startedAt + devevents::DeviceEventChannel::kPriorityStepsBelowProgram));
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), startedAt) << "the thread that started it keeps its own";
}
