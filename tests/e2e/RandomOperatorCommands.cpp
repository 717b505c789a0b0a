#include "e2e/RandomOperatorCommands.h"

#include <gtest/gtest-spi.h>

#include <QtCore/QtGlobal>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <limits>
#include <sstream>

bool OperatorStep::failuresShrink = false;

namespace {

// Keeps the failures of one step from the running test, to hand them to RapidCheck instead.
class CaughtFailures {
public:
    CaughtFailures() : m_reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &m_results) {}
    bool Any() const { return m_results.size() > 0; }
    std::string Text() const {
        std::ostringstream text;
        for (int i = 0; i < m_results.size(); ++i) {
            const ::testing::TestPartResult& r = m_results.GetTestPartResult(i);
            if (r.failed()) text << (r.file_name() ? r.file_name() : "") << ":" << r.line_number() << ": " << r.message() << "\n";
        }
        return text.str();
    }

private:
    ::testing::TestPartResultArray m_results;
    ::testing::ScopedFakeTestPartResultReporter m_reporter;
};

}  // namespace

void OperatorStep::run(const OperatorModel& before, RandomOperatorWorld& world) const {
    const OperatorModel after = nextState(before);
    std::cout << "random operator: " << Line() << std::endl;  // a long run's log tells where it is
    auto takeAndLook = [&](auto&& failed) {
        world.StartStep(before);
        Act(world);
        if (!failed()) world.CheckWorld(after, Line());
    };
    if (!failuresShrink) {
        SCOPED_TRACE(Line());
        takeAndLook([] { return ::testing::Test::HasFailure(); });
        return;
    }
    std::string failures;
    {
        CaughtFailures caught;
        takeAndLook([&] { return caught.Any(); });
        failures = caught.Text();
    }
    if (failures.empty()) return;
    std::cout << "random operator: failed:\n" << failures << std::flush;
    RC_FAIL("after \"" + Line() + "\":\n" + failures);
}

namespace {

class OpenWindow : public OperatorStep {
public:
    // The channel goes to window 0, which every layout shows, by the device tree beside the grid.
    // The tree gives no channel to the grid while the tour has it.
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(!m.gridOpen && !m.fullScreen && !m.touring && m.deviceListed);
    }
    void apply(OperatorModel& m) const override {
        m.gridOpen = true;
        m.gridWindow = 0;
        m.gridZoom = 0;
        m.gridBrightness = 128;
    }
    void Act(RandomOperatorWorld& w) const override { w.OpenWindow(); }
    std::string Line() const override { return "open window"; }
};

class CloseWindow : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.GridShown()); }
    void apply(OperatorModel& m) const override {
        m.gridOpen = false;
        m.gridZoom = 0;
        m.gridBrightness = 128;
        m.handRecording = false;  // a recording by hand belongs to its window
    }
    void Act(RandomOperatorWorld& w) const override { w.CloseWindow(); }
    std::string Line() const override { return "close window"; }
};

// The window's menu chooses the main or the sub stream for the channel's windows. Left out while
// the pop-up shows (which stream it keeps is its own matter) and while zoomed or recording by hand.
class ChooseStream : public OperatorStep {
public:
    explicit ChooseStream(int type) : m_type(type) {}
    explicit ChooseStream(const OperatorModel& m) : m_type(1 - m.viewType) {}
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(m.GridShown() && !m.popupOpen && m.gridZoom == 0 && !m.handRecording && m.viewType != m_type);
    }
    void apply(OperatorModel& m) const override {
        m.viewType = m_type;
        m.gridBrightness = 128;  // the window's picture comes from a new stream
    }
    void Act(RandomOperatorWorld& w) const override { w.ChooseStream(m_type); }
    std::string Line() const override { return m_type == 0 ? "stream main" : "stream sub"; }

private:
    int m_type;
};

class ZoomIn : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.GridShown() && m.cameraUp && m.gridZoom < 3); }
    void apply(OperatorModel& m) const override { ++m.gridZoom; }
    void Act(RandomOperatorWorld& w) const override { w.Zoom(true); }
    std::string Line() const override { return "zoom in"; }
};

class ZoomOut : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.GridShown() && m.cameraUp && m.gridZoom > 0); }
    void apply(OperatorModel& m) const override { --m.gridZoom; }
    void Act(RandomOperatorWorld& w) const override { w.Zoom(false); }
    std::string Line() const override { return "zoom out"; }
};

// The window's record button; a channel in the recording plan records by the plan only.
class ClickRecord : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(m.GridShown() && m.cameraUp && !m.planTicked && !m.recordDriveAbsent);
    }
    // On a full record disk the recording cannot start, or ends at its first picture.
    void apply(OperatorModel& m) const override {
        m.handRecording = !m.handRecording && !m.Full(SmallDisk::Records);
        m.recorded = m.recorded || (m.RecordingWritten() && m.cameraUp);
    }
    void Act(RandomOperatorWorld& w) const override { w.ClickRecord(); }
    std::string Line() const override { return "record"; }
};

// The full-screen grid covers the frame the configuration opens from.
class ClickPlan : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(!m.handRecording && !m.fullScreen && m.deviceListed);
    }
    void apply(OperatorModel& m) const override {
        m.planTicked = !m.planTicked;
        m.recorded = m.recorded || (m.RecordingWritten() && m.cameraUp);
    }
    void Act(RandomOperatorWorld& w) const override { w.TickPlan(); }
    std::string Line() const override { return "click plan"; }
};

// How many alarms a sequence may raise (RANDOM_OPERATOR_ALARMS; no limit when unset): a hunt looks
// past a fault that every second alarm meets by allowing one, or none.
int AlarmsAtMost() {
    static const int most = qEnvironmentVariableIsSet("RANDOM_OPERATOR_ALARMS") ? qEnvironmentVariableIntValue("RANDOM_OPERATOR_ALARMS")
                                                                                : std::numeric_limits<int>::max();
    return most;
}

class RaiseAlarm : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override {
        // Behind a transfer server the program hears no alarms of the device.
        // The alarm's recording needs its record letter's folder.
        RC_PRE(m.cameraUp && m.deviceListed && !m.relayed && m.alarms < AlarmsAtMost() && !m.recordDriveAbsent &&
               !m.Full(SmallDisk::Records));
    }
    void apply(OperatorModel& m) const override {
        m.popupOpen = true;
        ++m.alarms;
    }
    void Act(RandomOperatorWorld& w) const override { w.RaiseAlarm(); }
    std::string Line() const override { return "alarm"; }
};

class ClosePopup : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.popupOpen && !m.fullScreen); }
    void apply(OperatorModel& m) const override { m.popupOpen = false; }
    void Act(RandomOperatorWorld& w) const override { w.ClosePopup(); }
    std::string Line() const override { return "close popup"; }
};

class DropCamera : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.cameraUp); }
    void apply(OperatorModel& m) const override { m.cameraUp = false; }
    void Act(RandomOperatorWorld& w) const override { w.DropCamera(); }
    std::string Line() const override { return "drop camera"; }
};

class RestoreCamera : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(!m.cameraUp && m.simulatorUp); }
    void apply(OperatorModel& m) const override { m.cameraUp = true; }
    void Act(RandomOperatorWorld& w) const override { w.RestoreCamera(); }
    std::string Line() const override { return "restore camera"; }
};

// The window's capture button, once or twice within the same second (two pictures, two files).
class Capture : public OperatorStep {
public:
    explicit Capture(int times) : m_times(times) {}
    explicit Capture(const OperatorModel&) : m_times(*rc::gen::element(1, 2)) {}
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.GridShown() && m.cameraUp); }
    void Act(RandomOperatorWorld& w) const override { w.Capture(m_times); }
    std::string Line() const override { return m_times == 1 ? "capture" : "capture twice"; }

private:
    int m_times;
};

// A split button of the preview bar: the windows keep what they show, those past the count out
// of sight.
class ChooseLayout : public OperatorStep {
public:
    explicit ChooseLayout(int windows) : m_windows(windows) {}
    explicit ChooseLayout(const OperatorModel&) : m_windows(*rc::gen::element(1, 4, 9, 16)) {}
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(!m.fullScreen && m.layout != m_windows); }
    void apply(OperatorModel& m) const override { m.layout = m_windows; }
    void Act(RandomOperatorWorld& w) const override { w.ChooseLayout(m_windows); }
    std::string Line() const override { return "layout " + std::to_string(m_windows); }

private:
    int m_windows;
};

class FullScreen : public OperatorStep {
public:
    explicit FullScreen(bool on) : m_on(on) {}
    explicit FullScreen(const OperatorModel& m) : m_on(!m.fullScreen) {}
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.fullScreen != m_on); }
    void apply(OperatorModel& m) const override { m.fullScreen = m_on; }
    void Act(RandomOperatorWorld& w) const override { w.FullScreen(m_on); }
    std::string Line() const override { return m_on ? "full screen on" : "full screen off"; }

private:
    bool m_on;
};

// One grid window dragged onto another: they change places, each with what it shows (its zoom too).
// The alarm pop-up stands over the grid and may hide a whole window of nine or more: then the
// operator closes it first.
class SwapWindows : public OperatorStep {
public:
    SwapWindows(int from, int to) : m_from(from), m_to(to) {}
    explicit SwapWindows(const OperatorModel& m)
        : m_from(*rc::gen::inRange(0, std::max(m.layout, 1))), m_to(*rc::gen::inRange(0, std::max(m.layout, 1))) {}
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(m_from != m_to && m_from < m.layout && m_to < m.layout && (!m.popupOpen || m.layout <= 4));
    }
    void apply(OperatorModel& m) const override {
        if (m.gridWindow == m_from) m.gridWindow = m_to;
        else if (m.gridWindow == m_to) m.gridWindow = m_from;
    }
    void Act(RandomOperatorWorld& w) const override { w.SwapWindows(m_from, m_to); }
    std::string Line() const override { return "swap windows " + std::to_string(m_from) + " " + std::to_string(m_to); }

private:
    int m_from, m_to;
};

// The brightness of the window's colour dialog, 48 steps up or down, or back to the defaults;
// kept within 48 of the middle, where the device's drawn clock still reads.
class AdjustColour : public OperatorStep {
public:
    explicit AdjustColour(int by) : m_by(by) {}
    explicit AdjustColour(const OperatorModel&) : m_by(*rc::gen::element(-48, 0, 48)) {}
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(m.GridShown() && m.cameraUp && std::abs(m.gridBrightness + m_by - 128) <= 48);
    }
    void apply(OperatorModel& m) const override { m.gridBrightness = m_by == 0 ? 128 : m.gridBrightness + m_by; }
    void Act(RandomOperatorWorld& w) const override { w.AdjustColour(m_by); }
    std::string Line() const override {
        return m_by == 0 ? "colour default" : m_by > 0 ? "colour brighter" : "colour darker";
    }

private:
    int m_by;
};

// The whole simulator goes away, the RTSP server and the device's web and event server both, as a
// camera switched off: its streams end, its ports close.
class SimulatorDown : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.simulatorUp); }
    void apply(OperatorModel& m) const override {
        m.simulatorUp = false;
        m.cameraUp = false;
    }
    void Act(RandomOperatorWorld& w) const override { w.SimulatorDown(); }
    std::string Line() const override { return "simulator down"; }
};

// It comes back on the same ports, every channel on the air (one dropped before too).
class SimulatorUp : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(!m.simulatorUp); }
    void apply(OperatorModel& m) const override {
        m.simulatorUp = true;
        m.cameraUp = true;
    }
    void Act(RandomOperatorWorld& w) const override { w.SimulatorUp(); }
    std::string Line() const override { return "simulator up"; }
};

// The device page of the device manager saved with the device's other name: nothing of the
// connection changed, so no stream reopens and a recording goes on in its file. The manager opens
// from the frame, which the full-screen grid covers.
class RenameDevice : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.deviceListed && !m.fullScreen); }
    void apply(OperatorModel& m) const override { m.renamed = !m.renamed; }
    void Act(RandomOperatorWorld& w) const override { w.RenameDevice(); }
    std::string Line() const override { return "save device page"; }
};

// The device page saved with the device's port in another form of the same number: a connection
// change, so every stream of the device reopens, and a recording goes on in a new file.
class SaveDeviceConnection : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(m.deviceListed && !m.fullScreen && !m.recordDriveAbsent);
    }
    void Act(RandomOperatorWorld& w) const override { w.SaveDeviceConnection(); }
    std::string Line() const override { return "save device page connection"; }
};

// The device deleted in the device manager, the question confirmed: its windows, its pop-up, its
// recordings and its place in the recording plan go with it.
class DeleteDevice : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.deviceListed && !m.fullScreen && !m.touring); }
    void apply(OperatorModel& m) const override {
        m.deviceListed = false;
        m.deviceOriginal = false;
        m.gridOpen = false;
        m.gridZoom = 0;
        m.gridBrightness = 128;
        m.popupOpen = false;
        m.planTicked = false;
        m.handRecording = false;
        m.relayed = false;  // a device added again is reached direct
    }
    void Act(RandomOperatorWorld& w) const override { w.DeleteDevice(); }
    std::string Line() const override { return "delete device"; }
};

// The camera added again with the add-device dialog and set up as it was on its pages (channel
// "Gate" on the sub stream, motion raising plan 1, the device armed); a new channel is in no
// recording plan and shows in no window.
class AddDevice : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(!m.deviceListed && !m.fullScreen); }
    void apply(OperatorModel& m) const override {
        m.deviceListed = true;
        m.renamed = false;
        m.viewType = 1;
    }
    void Act(RandomOperatorWorld& w) const override { w.AddDevice(); }
    std::string Line() const override { return "add device"; }
};

// The device page's transfer server chosen and saved: the relay, or direct again. The relay is a
// process of its own, so it stays while the camera's simulator goes down.
class ChooseTransferServer : public OperatorStep {
public:
    explicit ChooseTransferServer(bool relay) : m_relay(relay) {}
    explicit ChooseTransferServer(const OperatorModel& m) : m_relay(!m.relayed) {}
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(m.deviceListed && !m.fullScreen && m.relayed != m_relay && !m.recordDriveAbsent);
    }
    void apply(OperatorModel& m) const override { m.relayed = m_relay; }
    void Act(RandomOperatorWorld& w) const override { w.ChooseTransferServer(m_relay); }
    std::string Line() const override { return m_relay ? "transfer server relay" : "transfer server direct"; }

private:
    bool m_relay;
};

// Time passes with nobody at the desk.
class PassTime : public OperatorStep {
public:
    explicit PassTime(int seconds) : m_seconds(seconds) {}
    explicit PassTime(const OperatorModel&) : m_seconds(*rc::gen::element(3, 15)) {}
    void Act(RandomOperatorWorld& w) const override { w.PassSeconds(m_seconds); }
    std::string Line() const override { return "wait " + std::to_string(m_seconds); }

private:
    int m_seconds;
};

// The tour's first group takes the grid: whatever the windows showed stops (a recording by hand
// with its window), and the channel plays in window 0 of the group's layout.
class TourOn : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(!m.touring && !m.fullScreen && m.deviceListed && m.deviceOriginal);
    }
    void apply(OperatorModel& m) const override {
        m.touring = true;
        m.tourGroup = 0;
        ShowTourGroup(m);
    }
    void Act(RandomOperatorWorld& w) const override { w.StartTour(); }
    std::string Line() const override { return "tour on"; }

    static void ShowTourGroup(OperatorModel& m) {
        m.layout = OperatorModel::TourLayout(m.tourGroup);
        m.gridOpen = true;
        m.gridWindow = 0;
        m.gridZoom = 0;
        m.gridBrightness = 128;
        m.handRecording = false;
    }
};

// The channel's window's menu jumps to the other group, which the tour shows next.
class TourNext : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.touring && m.GridShown()); }
    void apply(OperatorModel& m) const override {
        m.tourGroup = 1 - m.tourGroup;
        TourOn::ShowTourGroup(m);
    }
    void Act(RandomOperatorWorld& w) const override { w.NextTourGroup(); }
    std::string Line() const override { return "tour next"; }
};

// Live view from the mode menu: the tour ends and lets every stream it started go.
class TourOff : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.touring && !m.fullScreen); }
    void apply(OperatorModel& m) const override {
        m.touring = false;
        m.gridOpen = false;
        m.gridZoom = 0;
        m.gridBrightness = 128;
        m.handRecording = false;
    }
    void Act(RandomOperatorWorld& w) const override { w.StopTour(); }
    std::string Line() const override { return "tour off"; }
};

// The e-map's pin of the channel opens its video, a floating window as the alarm's pop-up is;
// where that shows the channel already, it only comes forward.
class MapVideoOpen : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(!m.fullScreen && m.deviceListed && m.deviceOriginal);
    }
    void apply(OperatorModel& m) const override { m.popupOpen = true; }
    void Act(RandomOperatorWorld& w) const override { w.OpenMapVideo(); }
    std::string Line() const override { return "map video open"; }
};

// The pin is the channel's as it was set up: a device deleted and added again is a new channel that
// no map shows, so its alarm pop-up closes only by its own title bar.
class MapVideoClose : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(m.popupOpen && !m.fullScreen && m.deviceOriginal);
    }
    void apply(OperatorModel& m) const override { m.popupOpen = false; }
    void Act(RandomOperatorWorld& w) const override { w.CloseMapVideo(); }
    std::string Line() const override { return "map video close"; }
};

// The program's clock runs over midnight: recordings go on into the new day's files.
class PassMidnight : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(!m.recordDriveAbsent); }
    void Act(RandomOperatorWorld& w) const override { w.PassMidnight(); }
    std::string Line() const override { return "pass midnight"; }
};

// ---- The world under the program (RandomOperatorWorldUnhealthy.cpp) ----------------------

// A folder's disk, a size-limited file system of its own, filled to its last byte, and freed
// again. Left out of the draw where no such file system can be mounted. The record disk is the
// only one of its letter: a recording on it stops with its mark off as it fills (one by hand for
// good, one by the plan until there is room), and an absent letter's folder is not filled.
template <SmallDisk Disk>
class DiskFull : public OperatorStep {
public:
    explicit DiskFull(bool full) : m_full(full) {}
    explicit DiskFull(const OperatorModel& m) : m_full(!m.Full(Disk)) {}
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(RandomOperatorWorld::SmallDisksMountable() && m.Full(Disk) != m_full);
        if (Disk == SmallDisk::Records) RC_PRE(!m.recordDriveAbsent);
    }
    void apply(OperatorModel& m) const override {
        m.diskFull[int(Disk)] = m_full;
        if (Disk == SmallDisk::Records && m_full) m.handRecording = false;
    }
    void Act(RandomOperatorWorld& w) const override { w.FillSmallDisk(Disk, m_full); }
    std::string Line() const override { return (m_full ? "disk full " : "disk freed ") + std::string(Name()); }
    static const char* Name() {
        switch (Disk) {
        case SmallDisk::Captures: return "captures";
        case SmallDisk::Records: return "records";
        case SmallDisk::Maps: return "maps";
        case SmallDisk::Downloads: return "downloads";
        case SmallDisk::Clips: return "clips";
        }
        return "";
    }

private:
    bool m_full;
};

// The map editor adds a map with a picture of the site: it is added, or on a full map disk
// refused and told.
class AddMap : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(!m.fullScreen); }
    void apply(OperatorModel& m) const override {
        if (!m.Full(SmallDisk::Maps)) ++m.mapsAdded;
    }
    void Act(RandomOperatorWorld& w) const override { w.AddMap(); }
    std::string Line() const override { return "add map"; }
};

// The remote playback window downloads one of the recorder's two timed recordings not yet
// downloaded whole: kept whole, or on a full download disk told as a full disk. The window opens
// from the frame, which the full-screen grid covers.
class Download : public OperatorStep {
public:
    explicit Download(int row) : m_row(row) {}
    explicit Download(const OperatorModel& m) : m_row((m.downloaded & 1) ? 1 : 0) {}
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(!m.fullScreen && (m_row == 0 || m_row == 1) && !(m.downloaded & (1 << m_row)));
    }
    void apply(OperatorModel& m) const override {
        if (!m.Full(SmallDisk::Downloads)) m.downloaded |= 1 << m_row;
    }
    void Act(RandomOperatorWorld& w) const override { w.DownloadRecording(m_row); }
    std::string Line() const override { return "download " + std::to_string(m_row); }

private:
    int m_row;
};

// Local playback plays the channel's newest recording, opened by hand, and cuts a clip from it:
// whole, or on a full clip disk told with what it holds. The recording's letter's folder is there.
class CutClip : public OperatorStep {
public:
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(m.recorded && !m.fullScreen && !m.recordDriveAbsent);
    }
    void Act(RandomOperatorWorld& w) const override { w.CutClip(); }
    std::string Line() const override { return "clip"; }
};

// The record letter's folder goes, as a disk not mounted yet leaves its empty mount point's place,
// and comes back with what it held. It goes while nothing records: a recording begun then must
// not make it again.
class RecordDrive : public OperatorStep {
public:
    explicit RecordDrive(bool absent) : m_absent(absent) {}
    explicit RecordDrive(const OperatorModel& m) : m_absent(!m.recordDriveAbsent) {}
    void checkPreconditions(const OperatorModel& m) const override {
        RC_PRE(m.recordDriveAbsent != m_absent && (!m_absent || !m.Recording()) && !m.Full(SmallDisk::Records));
    }
    void apply(OperatorModel& m) const override { m.recordDriveAbsent = m_absent; }
    void Act(RandomOperatorWorld& w) const override { w.SetRecordDriveAbsent(m_absent); }
    std::string Line() const override { return m_absent ? "drive absent" : "drive back"; }

private:
    bool m_absent;
};

// The power goes: the files the program held open for writing are left cut, to nothing or to a
// part of what was written, and the program is started again and logged in.
class PowerCut : public OperatorStep {
public:
    explicit PowerCut(bool toNothing) : m_toNothing(toNothing) {}
    explicit PowerCut(const OperatorModel&) : m_toNothing(*rc::gen::arbitrary<bool>()) {}
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.Restartable()); }
    void Act(RandomOperatorWorld& w) const override { w.PowerCut(m_toNothing); }
    std::string Line() const override { return m_toNothing ? "power cut to nothing" : "power cut to a part"; }

private:
    bool m_toNothing;
};

// The program closed, the days to keep normal recordings written in the settings file as a person
// with an editor might, and started again.
class EditSettings : public OperatorStep {
public:
    explicit EditSettings(std::string value) : m_value(std::move(value)) {}
    explicit EditSettings(const OperatorModel&) : m_value(*rc::gen::element<std::string>("0", "-1", "999999999", "3O", "missing")) {}
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.Restartable()); }
    void Act(RandomOperatorWorld& w) const override { w.EditKeepDays(m_value); }
    std::string Line() const override { return "settings edited days to keep " + m_value; }
    static bool IsValue(const std::string& value) {
        return value == "0" || value == "-1" || value == "999999999" || value == "3O" || value == "missing";
    }

private:
    std::string m_value;
};

// The other recorders of the installation send events on every channel and of every kind, some
// of them garbage, as fast as the program takes them; then they are quiet again.
class Flood : public OperatorStep {
public:
    explicit Flood(bool on) : m_on(on) {}
    explicit Flood(const OperatorModel& m) : m_on(!m.flooding) {}
    void checkPreconditions(const OperatorModel& m) const override { RC_PRE(m.flooding != m_on); }
    void apply(OperatorModel& m) const override { m.flooding = m_on; }
    void Act(RandomOperatorWorld& w) const override { w.Flood(m_on); }
    std::string Line() const override { return m_on ? "flood on" : "flood off"; }

private:
    bool m_on;
};

rc::Gen<std::shared_ptr<const OperatorCommand>> GenerateAnyStep(const OperatorModel& model) {
    return rc::state::gen::execOneOfWithArgs<OpenWindow, CloseWindow, ChooseStream, ZoomIn, ZoomOut, ClickRecord,
                                             ClickPlan, RaiseAlarm, ClosePopup, DropCamera, RestoreCamera, Capture,
                                             ChooseLayout, FullScreen, SwapWindows, AdjustColour,
                                             PassTime, TourOn, TourNext, TourOff, MapVideoOpen, MapVideoClose,
                                             PassMidnight, SimulatorDown, SimulatorUp, RenameDevice,
                                             SaveDeviceConnection, DeleteDevice, AddDevice, ChooseTransferServer,
                                             DiskFull<SmallDisk::Captures>, DiskFull<SmallDisk::Records>,
                                             DiskFull<SmallDisk::Maps>, AddMap, DiskFull<SmallDisk::Downloads>,
                                             Download, DiskFull<SmallDisk::Clips>, CutClip, RecordDrive, PowerCut,
                                             EditSettings, Flood>()(
        model);
}

std::string LineOf(const OperatorCommand& step) {
    std::ostringstream line;
    step.show(line);
    return line.str();
}

bool BeginsWithAny(const std::string& line, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return line.rfind(name, 0) == 0; });
}

}  // namespace

const std::vector<std::string>& FocusNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> split;
        std::istringstream list(qEnvironmentVariable("RANDOM_OPERATOR_ONLY").toStdString());
        for (std::string name; std::getline(list, name, ',');) {
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            if (!name.empty()) split.push_back(name);
        }
        return split;
    }();
    return names;
}

rc::Gen<std::shared_ptr<const OperatorCommand>> GenerateStep(const OperatorModel& model) {
    if (FocusNames().empty()) return GenerateAnyStep(model);
    // A step out of focus is drawn again; when none in focus may follow, RapidCheck gives up on
    // the sequence's next step, so a focus keeps a step that is always possible, such as "wait".
    return rc::gen::suchThat(GenerateAnyStep(model), [](const std::shared_ptr<const OperatorCommand>& step) {
        return BeginsWithAny(LineOf(*step), FocusNames());
    });
}

std::vector<std::string> FocusNamesOfNoStep() {
    std::vector<std::string> lines;
    for (uint64_t seed = 1; seed <= 300; ++seed)
        for (const auto& step : rc::state::gen::commands(OperatorModel(), &GenerateAnyStep)(rc::Random(seed), 16).value())
            lines.push_back(LineOf(*step));
    std::vector<std::string> unknown;
    for (const std::string& name : FocusNames())
        if (std::none_of(lines.begin(), lines.end(), [&](const std::string& line) { return BeginsWithAny(line, {name}); }))
            unknown.push_back(name);
    return unknown;
}

std::shared_ptr<const OperatorCommand> ParseStep(const std::string& line) {
    if (line == "open window") return std::make_shared<OpenWindow>();
    if (line == "close window") return std::make_shared<CloseWindow>();
    if (line == "stream main") return std::make_shared<ChooseStream>(0);
    if (line == "stream sub") return std::make_shared<ChooseStream>(1);
    if (line == "zoom in") return std::make_shared<ZoomIn>();
    if (line == "zoom out") return std::make_shared<ZoomOut>();
    if (line == "record") return std::make_shared<ClickRecord>();
    if (line == "click plan") return std::make_shared<ClickPlan>();
    if (line == "alarm") return std::make_shared<RaiseAlarm>();
    if (line == "close popup") return std::make_shared<ClosePopup>();
    if (line == "drop camera") return std::make_shared<DropCamera>();
    if (line == "restore camera") return std::make_shared<RestoreCamera>();
    if (line == "capture") return std::make_shared<Capture>(1);
    if (line == "capture twice") return std::make_shared<Capture>(2);
    for (int windows : {1, 4, 9, 16})
        if (line == "layout " + std::to_string(windows)) return std::make_shared<ChooseLayout>(windows);
    if (line == "full screen on") return std::make_shared<FullScreen>(true);
    if (line == "full screen off") return std::make_shared<FullScreen>(false);
    if (line == "colour brighter") return std::make_shared<AdjustColour>(48);
    if (line == "colour darker") return std::make_shared<AdjustColour>(-48);
    if (line == "colour default") return std::make_shared<AdjustColour>(0);
    if (int from = -1, to = -1; std::sscanf(line.c_str(), "swap windows %d %d", &from, &to) == 2 && from >= 0 && to >= 0 &&
                                from < 64 && to < 64)
        return std::make_shared<SwapWindows>(from, to);
    if (line == "tour on") return std::make_shared<TourOn>();
    if (line == "tour next") return std::make_shared<TourNext>();
    if (line == "tour off") return std::make_shared<TourOff>();
    if (line == "map video open") return std::make_shared<MapVideoOpen>();
    if (line == "map video close") return std::make_shared<MapVideoClose>();
    if (line == "pass midnight") return std::make_shared<PassMidnight>();
    if (line == "simulator down") return std::make_shared<SimulatorDown>();
    if (line == "simulator up") return std::make_shared<SimulatorUp>();
    if (line == "save device page") return std::make_shared<RenameDevice>();
    if (line == "save device page connection") return std::make_shared<SaveDeviceConnection>();
    if (line == "delete device") return std::make_shared<DeleteDevice>();
    if (line == "add device") return std::make_shared<AddDevice>();
    if (line == "transfer server relay") return std::make_shared<ChooseTransferServer>(true);
    if (line == "transfer server direct") return std::make_shared<ChooseTransferServer>(false);
    if (line == "disk full captures") return std::make_shared<DiskFull<SmallDisk::Captures>>(true);
    if (line == "disk freed captures") return std::make_shared<DiskFull<SmallDisk::Captures>>(false);
    if (line == "disk full records") return std::make_shared<DiskFull<SmallDisk::Records>>(true);
    if (line == "disk freed records") return std::make_shared<DiskFull<SmallDisk::Records>>(false);
    if (line == "disk full maps") return std::make_shared<DiskFull<SmallDisk::Maps>>(true);
    if (line == "disk freed maps") return std::make_shared<DiskFull<SmallDisk::Maps>>(false);
    if (line == "add map") return std::make_shared<AddMap>();
    if (line == "disk full downloads") return std::make_shared<DiskFull<SmallDisk::Downloads>>(true);
    if (line == "disk freed downloads") return std::make_shared<DiskFull<SmallDisk::Downloads>>(false);
    if (line == "disk full clips") return std::make_shared<DiskFull<SmallDisk::Clips>>(true);
    if (line == "disk freed clips") return std::make_shared<DiskFull<SmallDisk::Clips>>(false);
    if (line == "clip") return std::make_shared<CutClip>();
    if (line == "download 0") return std::make_shared<Download>(0);
    if (line == "download 1") return std::make_shared<Download>(1);
    if (line == "drive absent") return std::make_shared<RecordDrive>(true);
    if (line == "drive back") return std::make_shared<RecordDrive>(false);
    if (line == "power cut to nothing") return std::make_shared<PowerCut>(true);
    if (line == "power cut to a part") return std::make_shared<PowerCut>(false);
    if (const std::string settings = "settings edited days to keep "; line.rfind(settings, 0) == 0 &&
                                                                      EditSettings::IsValue(line.substr(settings.size())))
        return std::make_shared<EditSettings>(line.substr(settings.size()));
    if (line == "flood on") return std::make_shared<Flood>(true);
    if (line == "flood off") return std::make_shared<Flood>(false);
    if (line.rfind("wait ", 0) == 0) {
        const int seconds = std::atoi(line.c_str() + 5);
        if (seconds > 0 && seconds <= 600) return std::make_shared<PassTime>(seconds);
    }
    return nullptr;
}
