/*
 * Fans each main frame event out to the parts it owns, on the caller's thread and one part after
 * another. The parts share one vector that the handlers walk directly, so a part must not add
 * parts or clear the list from inside a handler, as that would invalidate the running loop.
 * IsGridFullScreen is the one call that gathers an answer instead of just passing arguments on.
 */
#include "shell/frame/MainFrameEventList.h"

void MainFrameEventList::Add(std::unique_ptr<MainFrameEvents> part) {
    // Null is dropped here because the loops below call through each pointer without testing it.
    if (part) m_parts.push_back(std::move(part));
}

// Popping from the back fixes the order, which the vector's own clear does not promise; a later
// part can thus still use an earlier one in its destructor.
void MainFrameEventList::Clear() {
    while (!m_parts.empty()) m_parts.pop_back();
}

MainFrameEventList::~MainFrameEventList() { Clear(); }

// Each part gets its own shared pointer to the same record, so one that keeps it holds it alive
// after the call, and a change made by one part is seen by the next.
void MainFrameEventList::OnAlarmAction(std::shared_ptr<_tagALARM_UINT> alarm) {
    for (auto& part : m_parts) part->OnAlarmAction(alarm);
}
void MainFrameEventList::StopAllDeviceRecord() {
    for (auto& part : m_parts) part->StopAllDeviceRecord();
}
void MainFrameEventList::EndAllRecordings() {
    for (auto& part : m_parts) part->EndAllRecordings();
}
void MainFrameEventList::ReStartRecord() {
    for (auto& part : m_parts) part->ReStartRecord();
}
void MainFrameEventList::MoveRecordingsToRecordDisk() {
    for (auto& part : m_parts) part->MoveRecordingsToRecordDisk();
}
void MainFrameEventList::StopAlarmSound() {
    for (auto& part : m_parts) part->StopAlarmSound();
}
void MainFrameEventList::OnPingResult(bool reachable) {
    for (auto& part : m_parts) part->OnPingResult(reachable);
}
void MainFrameEventList::OnDeviceEvent(unsigned msg, uint32_t uniqueId, LPARAM value, const std::string& fileName) {
    for (auto& part : m_parts) part->OnDeviceEvent(msg, uniqueId, value, fileName);
}
void MainFrameEventList::SetRecordStreamState(uint32_t channelId, int state) {
    for (auto& part : m_parts) part->SetRecordStreamState(channelId, state);
}
void MainFrameEventList::OnRecordStreamLinkFailed(uint32_t channelId, const std::string& why) {
    for (auto& part : m_parts) part->OnRecordStreamLinkFailed(channelId, why);
}
void MainFrameEventList::ClearPendingAlarm(uint32_t uniqueId) {
    for (auto& part : m_parts) part->ClearPendingAlarm(uniqueId);
}
void MainFrameEventList::OnRecordPacketFinish(uint32_t uniqueId, const char* fileName) {
    for (auto& part : m_parts) part->OnRecordPacketFinish(uniqueId, fileName);
}
void MainFrameEventList::OnIrCutRefresh() {
    for (auto& part : m_parts) part->OnIrCutRefresh();
}
void MainFrameEventList::OnTimerWork(int timerId) {
    for (auto& part : m_parts) part->OnTimerWork(timerId);
}
bool MainFrameEventList::IsGridFullScreen() {
    // The first part that answers true ends the search, so later parts may not be asked.
    for (auto& part : m_parts)
        if (part->IsGridFullScreen()) return true;
    return false;
}
void MainFrameEventList::SetGridFullScreen(bool on) {
    for (auto& part : m_parts) part->SetGridFullScreen(on);
}
void MainFrameEventList::StopPreviews(bool saveLayoutFirst) {
    for (auto& part : m_parts) part->StopPreviews(saveLayoutFirst);
}
void MainFrameEventList::StopTour() {
    for (auto& part : m_parts) part->StopTour();
}
void MainFrameEventList::ShowToolbars(bool show) {
    for (auto& part : m_parts) part->ShowToolbars(show);
}
