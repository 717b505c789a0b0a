#pragma once
// The one owner of a channel's open streams, one per stream type. Its holders are the channel's
// own view (a grid or full-screen window, or none), further windows (alarm and map pop-ups), the
// recording and the alarm recording: a stream opens for its first holder and closes after its
// last, and its pictures go to every holder's window (one decoder, several windows). A reopen
// closes every stream and opens each again, for the same holders, with the calls' settings of
// now. Handles never leave this object to be kept elsewhere: holders ask for them when they use
// them. UI thread only.
#include "devices/FrameFanOut.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ChannelStreams {
public:
    // How streams are opened, closed and shown; a stream's login (0 when its road has none) is
    // given back with it.
    struct Calls {
        std::function<intptr_t(int streamType, intptr_t& login)> open;
        std::function<void(intptr_t handle, intptr_t login)> close;
        std::function<void(intptr_t handle, media::FrameSink* sink)> show;
    };

    explicit ChannelStreams(Calls calls);
    ~ChannelStreams();
    ChannelStreams(const ChannelStreams&) = delete;
    ChannelStreams& operator=(const ChannelStreams&) = delete;

    // The holder takes the stream of this type (opened now when nobody holds it) and shows it in
    // window, which may be null. A holder holds one stream: one of another type is let go first.
    // Returns the handle; 0 when the stream could not be opened, and then it holds nothing.
    intptr_t Hold(const void* holder, int streamType, media::FrameSink* window);
    // The holder's stream shows in window from now on (null: nowhere); nothing when it holds none.
    void Show(const void* holder, media::FrameSink* window);
    // The stream closes when this was its last holder.
    void Release(const void* holder);
    // Closes every stream and opens each again; every holder holds the stream of the type
    // typeOf gives it, in the window it had.
    void ReopenAll(const std::function<int(const void* holder, int streamType)>& typeOf);
    void CloseAll();

    // The digital zoom and colours of the holder's window, its own: another window of the stream
    // keeps its view. False when the holder shows in no window.
    bool SetShowRect(const void* holder, std::optional<QRect> rect);
    bool SetShowParams(const void* holder, const media::ShowParams& params);
    // Neutral when the holder shows in no window.
    media::ShowParams ShowParamsOf(const void* holder) const;

    // 0 when the holder holds nothing.
    intptr_t HandleOf(const void* holder) const;
    intptr_t LoginOf(const void* holder) const;
    bool Holds(const void* holder) const { return HandleOf(holder) != 0; }
    // The type of the holder's stream; -1 when it holds none.
    int TypeOf(const void* holder) const;
    bool IsOpen(int streamType) const { return m_streams.count(streamType) != 0; }
    // The handle of the open stream of this type, whoever holds it; 0 when none is open.
    intptr_t HandleOfType(int streamType) const;
    int OpenCount() const { return int(m_streams.size()); }
    // Both hold one stream.
    bool Share(const void* a, const void* b) const;

private:
    struct Stream {
        intptr_t handle = 0;
        intptr_t login = 0;
        std::map<const void*, media::FrameSink*> holders;
        FrameFanOut windows;
        bool bound = false;  // the fan-out is the stream's sink
    };
    Stream* StreamOf(const void* holder) const;
    // The window the holder shows in, null for none.
    media::FrameSink* WindowOf(const Stream& stream, const void* holder) const;
    void ShowIn(Stream& stream, const void* holder, media::FrameSink* window);
    void DropUnshownWindow(Stream& stream, media::FrameSink* window);
    void ShowWindows(Stream& stream);
    void Close(int streamType);

    Calls m_calls;
    std::map<int, std::unique_ptr<Stream>> m_streams;
};
