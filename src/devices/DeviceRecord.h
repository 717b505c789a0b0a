#pragma once
// One area, device or channel row plus its run-time state. Every device object holds one
// by value, right after its virtual-table pointer. The playback library reads nType,
// ChannelNum and DevModel straight from it, so the field order below is an interface:
// never reorder, insert or remove a field. Integers are 32 bits wide.
#include "devices/DeviceKinds.h"

#include <QtCore/QString>
#include <cstdint>

class QTreeWidgetItem;

struct DeviceRecord {
    int32_t nType = DEV_CHANNEL;
    int32_t ID = 0;              // DevID, ChannelID or AreaID
    int32_t ParentID = 0;        // area of a device, device of a channel, parent of an area
    int32_t ChNo = 0;            // channel number, 1-based
    int32_t ChannelNum = 0;      // number of channels of a device
    int32_t AreaID = 0;          // area under which the node hangs in the trees
    int32_t Spare1 = 0;
    QString DevIP;
    QString SpareText1;
    int32_t ProtocolType = 1;    // transport protocol code of the stream
    int32_t HttpPort = 80;
    int32_t DevPort = 554;       // a channel keeps its own stream port (ChnRtspport) here
    QString Name;
    QString SpareText2;
    QString LoginName;
    QString LoginPsw;
    int32_t StreamType = 0;      // 0 main stream, 1 sub-stream
    int32_t Spare2 = 0;
    int32_t Spare3 = 0;
    int32_t RecScheduleID = 0;   // recording week schedule, 0 none
    int32_t TriggerID[TRIGGER_COUNT] = {0, 0, 0, 0, 0, 0};  // linkage plan per alarm kind
    int32_t Spare4 = 0;
    int32_t Spare5 = -1;
    int32_t VtduID = 0;          // transfer server, 0 direct
    int32_t VtduAddrToggle = -1; // -1 none yet, 0 server address, 1 public address
    int32_t Spare6 = 0;
    QTreeWidgetItem* TreeItem = nullptr;
    int32_t Spare7 = 0;
    int32_t PlayWndIndex = -1;   // preview window showing the channel, -1 none
    int32_t PinID = 0;
    int32_t MapVideoOpen = 0;
    int32_t MapVideoIndex = -1;
    char TreeKey[128] = {};
    uint32_t UniqueID = 0;       // run-time identifier: registry key, event and alarm value
    int32_t IsDefence = 0;
    int32_t ScheduleID = 0;      // arming week schedule of a device
    uint32_t LastCheckTick = 0;
    int32_t Online = 0;
    int32_t ProcOffline = 0;
    QString SoundFile;
    int32_t RingTime = 30;
    int32_t ChnLinkType = 0;
    int32_t DevModel = MODEL_DEFAULT;
    int32_t BackPort = 0;        // record (playback) server port
};

// Room in DeviceRecord::TreeKey for text, the terminating zero excluded.
constexpr int kTreeKeyMaxChars = int(sizeof(DeviceRecord::TreeKey)) - 1;

// Copies text into a tree key field: cleared to zeros first, cut to kTreeKeyMaxChars.
void CopyTreeKey(char (&key)[128], const char* text);

// The tree key texts of the trees: "32_<AreaID>", "<1|4>_<DevID>", "2_<DevID>_<ChannelID>".
void FormatAreaTreeKey(DeviceRecord& record);
void FormatDeviceTreeKey(DeviceRecord& record);
void FormatChannelTreeKey(DeviceRecord& record, int devId);
