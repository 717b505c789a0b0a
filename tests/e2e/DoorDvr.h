#pragma once
// The simulated camera DVR "Door DVR" (area "Lobby", channel 1 "Front door" on the sub stream).
// With an event port the recorder is of the maker's private model, armed, and raises its alarms
// over that port; its channel's motion runs alarm plan 1.
#include "e2e/FirstStartDevice.h"

inline FirstStartDevice DoorDvr(int rtspPort, int eventPort = 0) {
    FirstStartDevice door{QStringLiteral("Lobby"),
                          {{"ServerName", "Door DVR"}, {"DevIP", "127.0.0.1"}, {"DevPort", rtspPort}, {"nType", 1},
                           {"ChannelNum", 1}, {"LoginName", "admin"}, {"LoginPsw", "admin"}},
                          {{{"ChNo", 1}, {"ChName", "Front door"}, {"ChnLinkType", 1}, {"ProtocolType", 1}, {"StreamType", 1},
                            {"TriggerID_md", eventPort ? 1 : 0}}}};
    if (eventPort) door.device.insert(door.device.end(), {{"DevModel", 3}, {"HttpPort", eventPort}, {"IsDefence", 1}});
    return door;
}
