#pragma once
// The world the random operator acts in: the started program with one armed camera ("Gate" of
// "Yard camera") served by the RTSP simulator, its alarms raised on the device simulator, a
// week-long schedule for the recording plan and alarm plan 1 popping the video up and recording
// kAlarmSeconds. Every step is an operator's, on visible widgets; every look reads the world
// outside the program (files on disk, the simulator's clients, the pixels and the drawn clock
// of the windows, the UI thread's pauses), not the program's own flags.
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/UiBlockProbe.h"
#include "config/TServerInfoDlg.h"
#include "e2e/RandomOperatorModel.h"
#include "e2e/ShownProgram.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CIDevice;
struct EnteredDeviceIds;
class CMapVideoDlg;
class VideoSurface;

class RandomOperatorWorld : public ShownProgramFixture {
public:
    static constexpr int kAlarmSeconds = 10;

    void SetUp() override;
    void TearDown() override;
    void TestBody() override {}

    // ---- The operator's steps ----
    void OpenWindow();
    void CloseWindow();
    void ChooseStream(int type);  // from the window's menu: 0 main, 1 sub
    void Zoom(bool in);           // the window's zoom button
    void ClickRecord();
    void TickPlan();              // ticks or unticks the channel in the recording plan
    // The camera reports motion; returns once the alarm's recording had its plan's time. The
    // alarm's file must hold the pictures from the alarm on, by the device's drawn clock.
    void RaiseAlarm();
    void ClosePopup();
    void DropCamera();
    void RestoreCamera();
    void PassSeconds(int seconds);
    // The capture button of the window showing the channel, clicked `times` times back to back;
    // every viewer the pictures open is closed again.
    void Capture(int times);
    void ChooseLayout(int windows);  // the split button of the preview bar
    void FullScreen(bool on);        // on by the preview bar's button, off by the window's menu
    // Grid window `from` dragged onto window `to` with the X pointer: the two change places.
    void SwapWindows(int from, int to);
    // The brightness slider of the window's colour dialog moved by `by` with the keys, or (by 0)
    // the dialog's defaults button. The window's picture follows; no other window's picture does.
    void AdjustColour(int by);
    // The tour (RandomOperatorWorldTour.cpp): the preview bar's mode menu starts it (its question
    // answered OK) and ends it; the channel's window's menu jumps to the other group by its name.
    void StartTour();
    void NextTourGroup();
    void StopTour();
    // The e-map (RandomOperatorWorldMap.cpp) from the top bar: the channel's pin double-clicked
    // opens its video, or brings it forward to be closed by its title bar; the map closes again.
    void OpenMapVideo();
    void CloseMapVideo();
    // The map editor of the e-map adds a map below the root, its picture chosen in the file
    // dialog: taken whole into the map folder, or on a full disk refused and told.
    void AddMap();
    // The program's clock passes midnight (RandomOperatorWorldClock.cpp). A recording going on
    // goes on into the new day's file: both whole, the device's drawn clock unbroken across the cut.
    void PassMidnight();

    // ---- The simulator and the device's registration (RandomOperatorWorldDevice.cpp) ----
    void SimulatorDown();  // both simulator processes end
    void SimulatorUp();    // both start again on the ports they had
    // The device page saved with the device's other name; no stream of it reopens meanwhile, and
    // a recording goes on in the file it was in.
    void RenameDevice();
    // The device page saved with the port typed in another form of the same number; a recording
    // goes on in a new file, the one before ended whole.
    void SaveDeviceConnection();
    // Deleted in the device manager and confirmed: its recordings end whole.
    void DeleteDevice();
    // Added with the add-device dialog and set up on its pages as SetUp registered it.
    void AddDevice();
    // The simulated device as the simulator starts it; 0 lets it pick its web port.
    static QString CameraDescription(int httpPort);
    // The device page's transfer server (RandomOperatorWorldTransfer.cpp): the relay the
    // installation holds, or direct again. Every stream the device served reopens, through the
    // relay or past it, and a recording goes on in a new file.
    void ChooseTransferServer(bool relay);

    // ---- The world under the program (RandomOperatorWorldUnhealthy.cpp) ----
    // Whether this run may mount a size-limited file system (root, or a mount namespace): where it
    // may not, the disk steps are left out of the draw, and the log says so once.
    static bool SmallDisksMountable();
    // The remote playback window downloads the recorder's timed recording of that row
    // (RandomOperatorWorldDownload.cpp).
    void DownloadRecording(int row);
    // Local playback plays the channel's recording of today and cuts a clip of it with the tool
    // bar's clip button (RandomOperatorWorldClip.cpp).
    void CutClip();
    // A folder's file system filled to its last byte by a file of the world's, or freed.
    void FillSmallDisk(SmallDisk disk, bool full);
    // The record letter's folder moved away (the disk not mounted), or back with what it held.
    void SetRecordDriveAbsent(bool absent);
    // SIGKILL as a power cut leaves it: the files the program held open for writing cut to nothing
    // or to a part, then the program started again and logged in. The database keeps its last
    // commit (it syncs each).
    void PowerCut(bool toNothing);
    // The program closed, the days to keep normal recordings written as `value` ("missing": the
    // element taken out) in the settings file, the program started again.
    void EditKeepDays(const std::string& value);
    // The other recorders flood the program with events, or stop. Their video is garbage, and their
    // first channel records by an alarm plan of its own as they flood.
    void Flood(bool on);
    // A file of the flooding recorders' (their alarm recordings).
    static bool IsFloodersFile(const QString& path);
    // The Alarm table's rows of the model's camera.
    static int CameraAlarmRows(const OperatorModel& model);
    // While the others flood, the camera's alarm raised since `rowsBefore` gets its Alarm row.
    void CheckCameraAlarmRow(const OperatorModel& model, int rowsBefore);
    // Set before SetUp: the installation holds the recorders that flood (a sequence with "flood").
    bool withFlooders = false;

    // ---- After every step ----
    // Checks every invariant against the model (non-fatal failures name the step).
    void CheckWorld(const OperatorModel& model, const std::string& step);
    // At the end: the program closed, every file it wrote is whole.
    void CheckFilesWhole();
    // Starts timing the UI thread's pauses for the next step, whose window is the one the model
    // says shows the channel.
    void StartStep(const OperatorModel& before) {
        m_window = before.gridWindow;
        m_before = before;
        m_probe = std::make_unique<UiBlockProbe>();
    }

private:
    // The installation's rows beyond the device: the tour groups and the e-map with its pin.
    static void WriteTourGroups(const EnteredDeviceIds& ids);
    static void WriteMapWithPin(const EnteredDeviceIds& ids);
    // Windows that show the channel outside the grid: a channel shows in one pop-up at most,
    // whether an alarm or the map's pin opened it.
    void CheckPopupsInUse(const OperatorModel& model, const std::string& step);
    void ChoosePreviewMode(int textId);

    struct Seen {
        QStringList growing;  // record files that grew over a few seconds
        int marked = 0;       // grid windows showing the record mark
        bool treeMarked = false;
        std::pair<int, int> clients{-1, -1};
    };
    Seen Look();
    // The record files of a kind ("Normal", "Alarm") with their sizes.
    static QMap<QString, qint64> RecordSizes(const QString& kind);
    CMapVideoDlg* ShownPopup();
    void CheckRecordingTruth(const OperatorModel& model, const std::string& step);
    void CheckWindowsLive(const OperatorModel& model, const std::string& step);
    void CheckWholePictures(const OperatorModel& model, const std::string& step);
    void CheckGrid(const OperatorModel& model, const std::string& step);
    // The device tree lists the device by the model's name, or no longer; the program listens for
    // its alarms exactly while it is listed, reached direct, and the simulator runs.
    void CheckDeviceListed(const OperatorModel& model, const std::string& step);
    // The device page of the model's device changed by `change` and saved.
    void SaveDevicePage(const std::function<void(const TServerInfoDlg::Fields&)>& change);
    // Every stream the step before held played again since `playsBefore`; a recording that grew
    // in `growingBefore` goes on in another file, the one before whole.
    void ExpectStreamsReopened(std::pair<int, int> playsBefore, const QStringList& growingBefore);
    // The relay's row in the installation, as the transfer server's own setup tool writes it.
    void WriteTransferServer();
    // Connections the relay carried to the camera so far.
    int Relayed();
    // Streams go where the device page says: none through the relay while direct, every stream
    // opened through it while relayed.
    void CheckRelay(const OperatorModel& model, const std::string& step);
    // The second the device drew into the newest picture of a window; -1 when it cannot be read.
    int ShownSecond(VideoSurface* area, int streamType);
    std::pair<int, int> Clients();
    std::pair<int, int> Plays();  // the simulator's PLAY requests of the channel's {main, sub} stream
    bool PointInPicture(QWidget* window, QPoint* global);
    int EventListeners();  // the program's connections to the camera's event channel
    QStringList AlarmFiles();
    // Every picture the program named stays as it was named: there, with the same bytes.
    void CheckPictures(const std::string& step);
    // Every file below the program folder, the capture folder's left out.
    QStringList FilesOutsideCaptures();

    // ---- The world under the program (RandomOperatorWorldUnhealthy.cpp) ----
    // Before the program's first start: the small disks mounted, the record letter D given its
    // folder, old recordings' day folders planted, the flooding recorders registered.
    void PrepareUnhealthyWorld();
    void RegisterFlooders();
    void UnmountSmallDisks();
    // The program closed, `whileClosed` done to its files, and started again as the operator
    // would, logged in and listening; the close must take at most what a signal's end may.
    void Restart(const char* why, const std::function<void()>& whileClosed = {});
    // The letter's folder absent: nothing under it; the planted days kept as the days to keep say.
    void CheckRecordDrive(const OperatorModel& model, const std::string& step);
    void CheckFullRecordDisk(const OperatorModel& model, const std::string& step);
    // Every map the program lists has a whole picture in the map folder, and the maps are those the
    // installation holds and the operator added.
    void CheckMaps(const OperatorModel& model, const std::string& step);
    void CheckDownloads(const OperatorModel& model, const std::string& step);
    void CheckClips(const std::string& step);
    void StartRecorder();     // the installation's recorder with recordings of its own
    void RegisterRecorder(qint64 parentArea);
    int RecordDiskFailuresTold();  // the Log rows saying recordings could not be written on a disk
    int DiskAlarmsRaised();        // the disk alarms in the alarm log
    QString SmallDiskFolder(SmallDisk disk) const;  // where the small disk is mounted
    void CheckOldDaysKept(const std::string& step);
    // A picture the program named is a whole JPEG: it decodes, and it ends where a JPEG ends.
    static QString WhyNotWholePicture(const QString& path);
    QString RecordFolder() const;  // the record letter's folder as Drives.ini names it

    QString m_recordDrive;                 // D:'s folder: a mount point of its own where mounts may be made
    QStringList m_mounted;                 // what the world mounted, unmounted at the end
    QString m_keepDaysWritten = QStringLiteral("30");  // the days to keep as the settings file says
    QMap<QString, int> m_oldDays;          // planted day folders with their age in days
    QStringList m_oldDaysGone;             // those whose deletion the days to keep allowed
    QStringList m_keepDaysHistory;         // every value the settings file was given
    SimDeviceProcess m_flooders;
    SimDeviceProcess m_recorder;           // the recorder whose recordings are downloaded
    QString m_downloadFolder;              // the download folder of the run, as its settings name it
    QStringList m_cutRecordings;           // recordings a power cut left cut to a part
    // Every recording a power cut found open: the program records into new files after it, and
    // what such a file gains (its index, written by the repair) is no recording going on.
    QSet<QString> m_endedByPowerCut;
    QStringList m_recordsCutByFullDisk;    // recordings written as the record disk filled
    bool m_recordingAsDiskFilled = false;  // a recording was on, written or waiting for its camera
    int m_recordFailuresBeforeFull = 0;    // RecordDiskFailuresTold() before it filled
    int m_diskAlarmsBeforeFull = 0;        // DiskAlarmsRaised() before it filled

    SimRtspProcess m_rtsp{1, "admin", "admin", "640x360", "352x288"};
    SimDeviceProcess m_sim;
    CIDevice* m_channel = nullptr;
    // The alarm-linkage worker remembers recent alarms by channel for the whole process, across
    // worlds: its clock only moves on.
    static std::atomic<int64_t> s_alarmClock;
    // The repeat filter's time: the real time, as the program's own, moved on by every raised alarm.
    static int64_t AlarmClockMs();
    std::unique_ptr<UiBlockProbe> m_probe;
    int m_window = 0;    // the grid window the step acts on
    OperatorModel m_before;  // what the steps before this one left
    int m_viewType = 1;  // the stream the windows play, as the operator last chose it
    QString m_captureFolder;               // the pictures' folder of the run, as its settings name it
    QMap<QString, QByteArray> m_pictures;  // each picture the program named, with its md5 then
    int m_tourGroup = 0;                   // the tour group the operator last started or jumped to
    // The transfer server, a process of its own: switching the camera's simulator off leaves it.
    SimDeviceProcess m_transfer;
    int m_relayedSeen = 0;                 // the relay's connections at the last look
    std::pair<int, int> m_playsSeen{0, 0};  // the camera's PLAY requests at the last look
};
