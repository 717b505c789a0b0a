#pragma once
// The recorder "Dock" (127.0.0.1, port 554) and its channel 1, "Dock 1", in a live tree: the
// device whose recordings the local playback tests and benchmark lay on the record disk.
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/DeviceRecord.h"
#include "trees/TVelTree.h"

struct DockRecorder {
    CIDevice* device = nullptr;
    CIDevice* channel = nullptr;
};

inline DockRecorder InsertDockRecorder(TVelTree& tree) {
    DeviceRecord dvr;
    dvr.nType = DEV_DVS;
    dvr.ID = 1;
    dvr.Name = "Dock";
    dvr.DevIP = "127.0.0.1";
    dvr.DevPort = 554;
    dvr.UniqueID = 7;
    DockRecorder dock;
    dock.device = tree.InsertDev(nullptr, DEV_DVS, dvr);
    if (!dock.device) return dock;
    DeviceRecord ch;
    ch.ID = 11;
    ch.Name = "Dock 1";
    ch.ChNo = 1;
    ch.UniqueID = 8;
    dock.channel = tree.InsertAvChannel(dock.device, ch);
    return dock;
}
