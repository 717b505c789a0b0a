#pragma once
// What the random operator's steps should have left, kept apart from the program: one camera
// ("Gate" of "Yard camera"), the grid's layout and which of its windows shows the channel, the
// alarm pop-up, the recording plan, a recording started by hand and whether the simulator serves
// the camera. The world is checked against it after every step.
#include <array>
#include <utility>

// The folders the world keeps on small disks of their own, each filled and freed by a step.
enum class SmallDisk { Captures, Records, Maps, Downloads, Clips };
constexpr int kSmallDiskCount = 5;

struct OperatorModel {
    bool gridOpen = false;    // a grid window shows the channel
    int gridWindow = 0;       // which one, by its place in the grid
    int layout = 4;           // the grid's window count
    bool fullScreen = false;  // the grid fills the screen
    int viewType = 1;         // the stream type windows play: 0 main, 1 sub
    int gridZoom = 0;         // zoom-in steps of that window above the whole picture
    int gridBrightness = 128; // its colour dialog's brightness (128 the picture as it comes)
    bool popupOpen = false;   // the alarm pop-up shows the channel
    bool planTicked = false;  // the channel is in the week-long recording plan
    bool handRecording = false;
    bool cameraUp = true;     // the simulator serves the camera's streams
    int alarms = 0;
    // The preview bar's mode is the tour over the two groups the installation holds, both of the
    // channel alone: group 0 on four windows, group 1 on one. The tour puts the channel in window 0.
    bool touring = false;
    int tourGroup = 0;
    bool simulatorUp = true;   // the simulator runs at all (down: no streams, no events, ports closed)
    bool deviceListed = true;  // the camera is registered in the program, armed, its motion raising plan 1
    bool renamed = false;      // the device page gave the device the other name of the two
    // The device as the installation was set up: its tour groups and its map pin name its channel,
    // which a device added again is not.
    bool deviceOriginal = true;
    // The device page reaches the camera through the installation's transfer server. The relay
    // keeps one upstream a connection, so Clients() holds either way.
    bool relayed = false;
    // The world under the program (RandomOperatorWorldUnhealthy.cpp): a folder's disk filled to
    // its last byte, the record letter's folder taken away (a disk not mounted), and the other
    // recorders flooding the program with events.
    std::array<bool, kSmallDiskCount> diskFull{};
    bool recordDriveAbsent = false;
    int mapsAdded = 0;      // maps the operator added in the map editor beside the installation's one
    int downloaded = 0;     // the recorder's timed recordings downloaded whole, a bit for each row
    bool recorded = false;  // a recording of the channel was written with the camera up
    bool flooding = false;

    static const char* DeviceNameOf(bool renamed) { return renamed ? "Front camera" : "Yard camera"; }
    const char* DeviceName() const { return DeviceNameOf(renamed); }

    // A window past the layout's count keeps its channel, out of sight.
    bool GridShown() const { return gridOpen && gridWindow < layout; }
    static int TourLayout(int group) { return group == 0 ? 4 : 1; }
    bool Full(SmallDisk disk) const { return diskFull[int(disk)]; }
    // A recording by the plan waits while the record disk is full, and starts again once it has
    // room; one by hand ends for good when the disk fills.
    bool Recording() const { return (planTicked && !Full(SmallDisk::Records)) || handRecording; }
    // A recording that writes: none while its letter's folder is absent.
    bool RecordingWritten() const { return Recording() && !recordDriveAbsent; }
    // The program may be closed and started again (a power cut, the settings edited): nothing
    // that a start does not bring back is open.
    bool Restartable() const {
        return deviceListed && !gridOpen && !popupOpen && !handRecording && !fullScreen && !touring && layout == 4 &&
               !flooding && !recordDriveAbsent && !Full(SmallDisk::Records);
    }
    // The streams the simulator should serve: {main, sub} clients. A recording takes the main
    // stream; the windows take the view's type; holders of one type share one stream.
    std::pair<int, int> Clients() const {
        if (!cameraUp) return {0, 0};
        const bool windowHolds = gridOpen || popupOpen;
        const bool main = Recording() || (windowHolds && viewType == 0);
        const bool sub = windowHolds && viewType == 1;
        return {main ? 1 : 0, sub ? 1 : 0};
    }
};
