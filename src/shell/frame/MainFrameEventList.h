#pragma once
// The frame's handlers are several independent parts (recording, alarm handling, sound and
// pop-ups, reachability, the preview grid). Each part overrides only what it handles; this list
// hands every call to every part in the order they were added.
#include "shell/frame/MainFrameEvents.h"

#include <memory>
#include <vector>

class MainFrameEventList : public MainFrameEvents {
public:
    void Add(std::unique_ptr<MainFrameEvents> part);
    // The part of the given type, or null.
    template <class T>
    T* Find() const {
        for (const auto& part : m_parts)
            if (auto* typed = dynamic_cast<T*>(part.get())) return typed;
        return nullptr;
    }
    // Parts are destroyed in the reverse order of their addition.
    void Clear();
    ~MainFrameEventList() override;

    void OnAlarmAction(std::shared_ptr<_tagALARM_UINT> alarm) override;
    void StopAllDeviceRecord() override;
    void EndAllRecordings() override;
    void ReStartRecord() override;
    void MoveRecordingsToRecordDisk() override;
    void StopAlarmSound() override;
    void OnPingResult(bool reachable) override;
    void OnDeviceEvent(unsigned msg, uint32_t uniqueId, LPARAM value, const std::string& fileName) override;
    void SetRecordStreamState(uint32_t channelId, int state) override;
    void OnRecordStreamLinkFailed(uint32_t channelId, const std::string& why) override;
    void ClearPendingAlarm(uint32_t uniqueId) override;
    void OnRecordPacketFinish(uint32_t uniqueId, const char* fileName) override;
    void OnIrCutRefresh() override;
    void OnTimerWork(int timerId) override;
    // True when any part says so.
    bool IsGridFullScreen() override;
    void SetGridFullScreen(bool on) override;
    void StopPreviews(bool saveLayoutFirst) override;
    void StopTour() override;
    void ShowToolbars(bool show) override;

private:
    std::vector<std::unique_ptr<MainFrameEvents>> m_parts;
};
