#pragma once
// Device kinds (DeviceRecord::nType) and access models (DeviceRecord::DevModel).
// The values are stored in DevMng.nType / DevMng.DevModel and read by the playback library.

enum : int {
    DEV_DVS = 1,      // DVR, NVR or encoder server
    DEV_CHANNEL = 2,  // video channel of a device
    DEV_IPC = 4,      // IP camera (one channel hangs under it)
    DEV_QMNVR = 16,   // the maker's own NVR
    DEV_AREA = 32,    // area: a folder of devices and sub-areas
};

enum : int {
    MODEL_DEFAULT = 0,
    MODEL_LORVANE = 1,      // video through Parvox plus a Lorvane server connection
    MODEL_QMNVR_ADDED = 2,  // written by the add-device dialog together with kind 16
    MODEL_PRIVATE_IPC = 3,  // reached through QMAGRAccess, like kind 16
};

// Alarm kinds: index into DeviceRecord::TriggerID.
enum : int {
    TRIGGER_MOTION = 0,
    TRIGGER_ALARM_INPUT = 1,
    TRIGGER_VIDEO_LOST = 2,
    TRIGGER_SHELTER = 3,
    TRIGGER_COUNT = 6,
};
