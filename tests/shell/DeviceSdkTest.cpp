// The device libraries' start, wait times and clean-up, in their order and with their values.
#include "shell/startup/DeviceSdk.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
class RecordingSdk : public DeviceSdk {
public:
    // The list belongs to the test and is only pointed to, so it must outlive this object. It is
    // also how the test sees the calls once the recorder has been handed to SetDeviceSdk.
    explicit RecordingSdk(std::vector<std::string>* calls) : m_calls(calls) {}
    void ParvoxStartup() override { m_calls->push_back("Parvox_Startup"); }
    void QmStartup() override { m_calls->push_back("QM_NET_Startup"); }
    void QmSetWaitTime(int a, int b, int c) override { Add("QM_NET_SetWaitTime", a, b, c); }
    int ParvoxSetWaitTime(int a, int b, int c) override {
        Add("Parvox_SetWaitTime", a, b, c);
        // Only this override returns a value, so getting 7 back from SetNetWaitTime shows that the
        // Parvox result is what gets passed on.
        return 7;
    }
    void QmCleanup() override { m_calls->push_back("QM_NET_Cleanup"); }
    void ParvoxCleanup() override { m_calls->push_back("Parvox_Cleanup"); }

private:
    void Add(const char* name, int a, int b, int c) {
        m_calls->push_back(std::string(name) + " " + std::to_string(a) + "," + std::to_string(b) + "," +
                           std::to_string(c));
    }
    std::vector<std::string>* m_calls;
};
}  // namespace

TEST(DeviceSdkTest, StartWaitTimesAndStopInOrder) {
    std::vector<std::string> calls;
    SetDeviceSdk(std::make_unique<RecordingSdk>(&calls));
    EXPECT_EQ(StartNetworkSdks(-1), 1);
    EXPECT_EQ(SetNetWaitTime(10), 7);
    StopNetworkSdks();
    StartNetworkSdks(1);
    // Takes the recorder out while the list it writes to still exists. The second start has no
    // matching stop, and the expected list shows that the exchange itself adds no clean-up calls.
    SetDeviceSdk(nullptr);
    // Given -1, the start passes 5 to the QM library but leaves -1 for Parvox; given 1, both
    // receive 1. SetNetWaitTime(10) sends 5,10,10 to both. Clean-up runs in the same order as the
    // start, QM being the exception that goes first.
    const std::vector<std::string> expected = {
        "Parvox_Startup", "QM_NET_Startup", "QM_NET_SetWaitTime 5,-1,10", "Parvox_SetWaitTime -1,-1,10",
        "QM_NET_SetWaitTime 5,10,10", "Parvox_SetWaitTime 5,10,10", "QM_NET_Cleanup", "Parvox_Cleanup",
        "Parvox_Startup", "QM_NET_Startup", "QM_NET_SetWaitTime 1,-1,10", "Parvox_SetWaitTime 1,-1,10"};
    EXPECT_EQ(calls, expected);
}
