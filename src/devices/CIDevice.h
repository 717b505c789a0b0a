#pragma once
// A device object with stream operations. The stream operations run on channels; the
// address, ports and credentials they use come from the channel's parent device.
// Virtual functions continue the table of TDeviceBase in a fixed order.
#include "devices/ChannelStreams.h"
#include "devices/NvrChannelLogin.h"
#include "devices/StreamPictureInfo.h"
#include "devices/StreamState.h"
#include "devices/TDeviceBase.h"
#include "sdk/media/FrameSink.h"

#include <cstdint>
#include <map>
#include <memory>

class QFont;
class QRect;
class QWidget;
class VideoSurface;
struct NvrChannelAnswers;
namespace media {
struct DeviceLoginInfo;
}

// The main frame's callbacks; they run on library threads and only post messages.
using DeviceMsgCallback = void (*)(intptr_t loginHandle, int message, intptr_t value, uint32_t userValue);
using ServerMsgCallback = void (*)(intptr_t serverHandle, int infoType, intptr_t value1, intptr_t value2,
                                   intptr_t value3, uint32_t userValue);

// Port of a camera's Lorvane server connection.
constexpr int kLorvaneServerPort = 4000;

// A QMAGRAccess record-stream connection takes its recording this long after it was opened.
constexpr int kRecordStreamSettleMs = 500;

// Bit set in the user value of a channel's separate record-stream connection.
constexpr uint32_t kRecordStreamUserBit = 0x800000;

class CIDevice : public TDeviceBase {
public:
    CIDevice();
    explicit CIDevice(const DeviceRecord& record);
    // A copy would be a second owner of the channel's streams.
    CIDevice(const CIDevice&) = delete;
    CIDevice& operator=(const CIDevice&) = delete;

    virtual ~CIDevice();                                                    // 76
    virtual CIDevice* GetChannel(int index);                                // 77
    virtual int AddChannel(CIDevice* channel, int index);                   // 78
    virtual CIDevice* GetParent();                                          // 79
    virtual int SetParent(CIDevice* device);                                // 80
    virtual int StartLiveView(VideoSurface* window, int* error);            // 81
    virtual int StopLiveView();                                             // 82
    virtual int ShowVideo(VideoSurface* window);                            // 83
    virtual int StartRecord(const QString& fileName, int seconds);          // 84
    virtual int StopRecord();                                               // 85
    virtual int StartAlarmRecord(const QString& fileName, int seconds);     // 86
    virtual int StopAlarmRecord();                                          // 87
    virtual int Snapshot(const QString& fileName, int value);               // 88
    virtual int OpenAudio(int on);                                          // 89
    virtual int OpenTalk(int on);                                           // 90
    virtual int GetBitStreamInfo(int* value1, int* value2);                 // 91
    virtual int SetRestoreFrame(int value);                                 // 92
    virtual int GetBitStreamInfoAlt(void* record, int value);               // 93
    virtual int PTZCommand(int command, int speed, int action);             // 94
    virtual int SetShowParam(int brightness, int contrast, int saturation, int hue,
                             int restoreDefaults);                          // 95
    virtual int GetShowParam(uint8_t* brightness, uint8_t* contrast, uint8_t* saturation,
                             uint8_t* hue);                                 // 96
    virtual int CommitShowRect();                                           // 97
    virtual void EmptyHook(int value);                                      // 98
    virtual void Disconnect();                                              // 99
    virtual void DisconnectRecordStream();                                  // 100
    virtual int VideoEnhanceMode(int mode);                                 // 101
    virtual void UseOverlay(int value1, int value2);                        // 102
    virtual int ShowRect(const QRect* rect);                                // 103
    virtual int GetBitStreamInfoEx(StreamPictureInfo* info);                // 104
    virtual int GetLinkState();                                             // 105
    virtual int GetRecordLinkState();                                       // 106
    virtual int IsRecording();                                              // 107
    virtual QString GetRecordFileName();                                    // 108
    virtual int IsLiveViewOn();                                             // 109
    virtual int IsConnected();                                              // 110
    virtual int IsRecordStreamRecording();                                  // 111
    virtual int IsAlarmRecording();                                         // 112
    virtual int IsAudioOn();                                                // 113
    virtual int IsTalkOn();                                                 // 114
    virtual void SetRecording(int state);                                   // 115
    virtual intptr_t ConnectDevice(int streamType, uint32_t userValue, int* error);  // 116

    // Whether an alarm recording runs; it holds the stream of the view's type, opened for it
    // without a window when nobody else holds that stream.
    bool HasAlarmRecordRunning() const { return m_streams.Holds(AlarmHolder()) && m_Preview.alarmRecording != 0; }
    // The alarm recording wrote its first picture: its planned length counts from now.
    void NoteAlarmRecordBegun();
    // The recording wrote its first picture into a file. It stays begun through its next files
    // on the same stream; a new stream (a stop, a restart) waits for the camera again.
    void NoteRecordBegun() { m_RecordStream.recordBegun = m_RecordStream.recording != 0; }
    // Whether the recording runs and has written a picture; false while it waits for the camera.
    bool RecordBegun() const { return m_RecordStream.recording != 0 && m_RecordStream.recordBegun; }

    // A further window (an alarm or map pop-up) shows the channel's stream of its view type, the
    // one the view, the recording or an alarm recording may hold already. 1 when it shows.
    int OpenWindowView(VideoSurface* window);
    // That window lets the stream go; the stream closes when nobody else holds it.
    void CloseWindowView(VideoSurface* window);
    // Whether that window shows the channel's stream.
    bool ShowsInWindow(const VideoSurface* window) const { return window && m_streams.Holds(window); }
    // Closes every open stream of the channel and opens each again with the settings as saved
    // now, for the same holders and windows. Recordings end with the old stream: whoever runs
    // them starts them again on the new one.
    void ReopenStreams();
    // Whether any holder keeps a stream of the channel open.
    bool HoldsAnyStream() const { return m_streams.OpenCount() > 0; }
    int OpenStreamCount() const { return m_streams.OpenCount(); }
    // Whether a stream of this type is open, for whichever holder.
    bool HasOpenStream(int streamType) const { return m_streams.IsOpen(streamType); }

    // Class-wide state, set by the application and the main frame.
    static void InitStatics(QWidget* mainWindow);
    static void FreeStatics();
    static void SetMsgCallback(DeviceMsgCallback callback);
    static void SetServerMsgCallback(ServerMsgCallback callback);
    static void SetRecordStreamType(int type);
    static DeviceMsgCallback MsgCallback();
    static ServerMsgCallback ServerCallback();
    static int RecordStreamType();
    static int ObjectCount();

    // The handles the stream owner gives the view (or, without a view, the alarm recording) and
    // the recording, asked each time: no other slot keeps them. 0 when that holder holds none.
    intptr_t PreviewHandle() const;
    intptr_t RecordStreamHandle() const;
    // Ends the recording's file but keeps its stream, for the next file to start on at once with
    // the pictures since the cut. False, and nothing ended, when the stream held is not of the
    // record type now (the next file needs the other stream) or the channel records nothing.
    bool EndRecordFileKeepingStream();
    const StreamState& PreviewState() const { return m_Preview; }
    const StreamState& RecordState() const { return m_RecordStream; }
    // The view (a window) shows the stream the recording runs on, so that stream's link is the window's.
    bool WindowSharesRecordStream() const { return m_streams.Share(ViewHolder(), RecordHolder()); }
    // The view (a window) shows a stream that reports as the record stream: one opened for a type
    // no window played then, which keeps that user value while the window joins it and after the
    // recording lets it go. Its link is the window's all the same.
    bool WindowHoldsStreamReportingAsRecord() const;
    // The recording runs on a stream of the view's type, which reports as the view's stream does
    // (without the record-stream bit in its user value).
    bool RecordRunsOnViewType() { return m_streams.Holds(RecordHolder()) && m_streams.TypeOf(RecordHolder()) == GetStreamType(); }
    // The login the NVR gave at the last connect of an NVR channel; empty until it answered.
    NvrChannelLogin NvrLogin() const { return m_NvrLogin ? m_NvrLogin->Get() : NvrChannelLogin(); }
    int OwnRecordStreamType() const { return m_RecordStreamType; }
    // Whether the channel's stream takes video colour settings: the maker's own streams (its NVR
    // and private cameras) have no colour call.
    bool TakesShowParam() { return !IsQmStream(); }
    // Why this thread's last Snapshot returned 0: the system's error number (ENOSPC a full disk
    // ...), 0 when there was no picture to save.
    int LastSnapshotError();

protected:
    StreamState m_Preview;
    StreamState m_RecordStream;
    int m_RecordStreamType = 0;
    // Per stream type: whether the stream of that type was opened with the record-stream bit.
    std::map<int, bool> m_reportsAsRecordStream;
    QString m_RecordFileName;     // at most 1023 characters
    std::shared_ptr<NvrLoginBox> m_NvrLogin = std::make_shared<NvrLoginBox>();
    intptr_t m_LorvaneHandle = -1;

    // Lets the preview window draw over the picture; the value is not used.
    void SetDrawCB(media::DrawCallback callback, int value);

private:
    // What the holders are known by in the stream owner.
    const void* ViewHolder() const { return &m_Preview; }
    const void* RecordHolder() const { return &m_RecordStream; }
    const void* AlarmHolder() const { return &m_alarmHolderTag; }
    ChannelStreams::Calls StreamCalls();
    intptr_t OpenStream(int streamType, intptr_t& login);
    // A holder let go: the camera's server connection closes with the channel's last stream.
    void AfterRelease();
    void InitState();
    bool IsQmStream();
    intptr_t StartNvrChannelStream(CIDevice& nvr, const media::DeviceLoginInfo& info, int streamType);
    intptr_t StartQmStream(const media::DeviceLoginInfo& info, intptr_t& loginSlot);
    void OpenLorvane(const media::DeviceLoginInfo& info);
    void CloseLorvane();
    int LinkStateOf(intptr_t handle);

    char m_alarmHolderTag = 0;
    intptr_t m_connectLogin = 0;  // the login the last ConnectDevice took, 0 on roads without one
    ChannelStreams m_streams{StreamCalls()};
};
