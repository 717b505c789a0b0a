/*
 * Shares a channel's open streams among their holders, one entry per stream type in m_streams.
 * Hold opens or joins a stream, ShowIn puts the holder's window into the fan-out, and ShowWindows
 * makes that fan-out the stream's sink only while it has a window; Release undoes this. A stream
 * is stored only with a non-zero handle, which lets Holds test the handle alone.
 */
#include "devices/ChannelStreams.h"

ChannelStreams::ChannelStreams(Calls calls) : m_calls(std::move(calls)) {}

// Closing goes through m_calls, so whatever those functions use must still exist here; CIDevice
// declares m_streams last, so it is destroyed before the other members.
ChannelStreams::~ChannelStreams() { CloseAll(); }

ChannelStreams::Stream* ChannelStreams::StreamOf(const void* holder) const {
    for (const auto& [type, stream] : m_streams)
        if (stream->holders.count(holder)) return stream.get();
    return nullptr;
}

intptr_t ChannelStreams::Hold(const void* holder, int streamType, media::FrameSink* window) {
    auto it = m_streams.find(streamType);
    // A stream of another type is let go before the new one opens, so a failed open leaves the
    // holder with nothing. A holder already on this type skips the release, which could close the
    // stream just to change its window.
    if (it == m_streams.end() || !it->second->holders.count(holder)) Release(holder);
    it = m_streams.find(streamType);
    if (it == m_streams.end()) {
        auto stream = std::make_unique<Stream>();
        stream->handle = m_calls.open ? m_calls.open(streamType, stream->login) : 0;
        if (stream->handle == 0) {
            // A failed open may still have taken a login; it is given back with handle 0.
            if (stream->login != 0 && m_calls.close) m_calls.close(0, stream->login);
            return 0;
        }
        it = m_streams.emplace(streamType, std::move(stream)).first;
    }
    ShowIn(*it->second, holder, window);
    return it->second->handle;
}

void ChannelStreams::Show(const void* holder, media::FrameSink* window) {
    if (Stream* stream = StreamOf(holder)) ShowIn(*stream, holder, window);
}

// The holder (taken into the stream's holders when new) shows in window from now on.
void ChannelStreams::ShowIn(Stream& stream, const void* holder, media::FrameSink* window) {
    media::FrameSink*& shown = stream.holders[holder];
    media::FrameSink* old = shown;
    shown = window;
    // The holder's entry already names the new window, so the search for other users of the old
    // one does not count this holder.
    if (old != window) DropUnshownWindow(stream, old);
    // Another holder may show in the same window already (a view handed on without a stop).
    if (window) stream.windows.Add(window);
    ShowWindows(stream);
}

// A window no holder shows in any more gets no more pictures.
void ChannelStreams::DropUnshownWindow(Stream& stream, media::FrameSink* window) {
    if (!window) return;
    for (const auto& [holder, shown] : stream.holders)
        if (shown == window) return;
    stream.windows.Remove(window);
}

// The stream decodes only while some window shows it.
void ChannelStreams::ShowWindows(Stream& stream) {
    const bool wanted = !stream.windows.Empty();
    // Swapping one window for another makes no show call; only going from no window to some, or
    // back, does.
    if (wanted == stream.bound || !m_calls.show) return;
    m_calls.show(stream.handle, wanted ? &stream.windows : nullptr);
    stream.bound = wanted;
}

void ChannelStreams::Release(const void* holder) {
    for (auto it = m_streams.begin(); it != m_streams.end(); ++it) {
        Stream& stream = *it->second;
        auto held = stream.holders.find(holder);
        if (held == stream.holders.end()) continue;
        media::FrameSink* window = held->second;
        stream.holders.erase(held);
        DropUnshownWindow(stream, window);
        if (stream.holders.empty()) Close(it->first);
        else ShowWindows(stream);
        // Close may have erased the entry the loop stands on, and a holder is in one stream at
        // most, so the search ends here.
        return;
    }
}

void ChannelStreams::Close(int streamType) {
    auto it = m_streams.find(streamType);
    if (it == m_streams.end()) return;
    // The stream leaves the map first, so a call that asks this object finds it gone. The sink is
    // then taken away while the handle is open and the fan-out still exists.
    std::unique_ptr<Stream> stream = std::move(it->second);
    m_streams.erase(it);
    if (stream->bound && m_calls.show) m_calls.show(stream->handle, nullptr);
    for (const auto& [holder, window] : stream->holders)
        if (window) stream->windows.Remove(window);
    if (m_calls.close) m_calls.close(stream->handle, stream->login);
}

void ChannelStreams::ReopenAll(const std::function<int(const void*, int)>& typeOf) {
    struct Held {
        const void* holder;
        int streamType;
        media::FrameSink* window;
    };
    std::vector<Held> held;
    for (const auto& [type, stream] : m_streams)
        for (const auto& [holder, window] : stream->holders) held.push_back({holder, typeOf ? typeOf(holder, type) : type, window});
    // The list is taken first because closing discards the holders. Everything closes before
    // anything opens; then the first holder of a type opens its stream and later ones join it.
    CloseAll();
    for (const Held& h : held) Hold(h.holder, h.streamType, h.window);
}

void ChannelStreams::CloseAll() {
    while (!m_streams.empty()) Close(m_streams.begin()->first);
}

media::FrameSink* ChannelStreams::WindowOf(const Stream& stream, const void* holder) const {
    auto it = stream.holders.find(holder);
    return it == stream.holders.end() ? nullptr : it->second;
}

bool ChannelStreams::SetShowRect(const void* holder, std::optional<QRect> rect) {
    Stream* stream = StreamOf(holder);
    media::FrameSink* window = stream ? WindowOf(*stream, holder) : nullptr;
    if (!window) return false;
    // The setting is kept by window, so two holders showing in the same window share it.
    stream->windows.SetShowRect(window, rect);
    return true;
}

bool ChannelStreams::SetShowParams(const void* holder, const media::ShowParams& params) {
    Stream* stream = StreamOf(holder);
    media::FrameSink* window = stream ? WindowOf(*stream, holder) : nullptr;
    if (!window) return false;
    stream->windows.SetShowParams(window, params);
    return true;
}

media::ShowParams ChannelStreams::ShowParamsOf(const void* holder) const {
    const Stream* stream = StreamOf(holder);
    media::FrameSink* window = stream ? WindowOf(*stream, holder) : nullptr;
    return window ? stream->windows.ShowParamsOf(window) : media::ShowParams{};
}

intptr_t ChannelStreams::HandleOf(const void* holder) const {
    const Stream* stream = StreamOf(holder);
    return stream ? stream->handle : 0;
}

intptr_t ChannelStreams::HandleOfType(int streamType) const {
    auto it = m_streams.find(streamType);
    return it == m_streams.end() ? 0 : it->second->handle;
}

intptr_t ChannelStreams::LoginOf(const void* holder) const {
    const Stream* stream = StreamOf(holder);
    return stream ? stream->login : 0;
}

bool ChannelStreams::Share(const void* a, const void* b) const {
    const Stream* stream = StreamOf(a);
    // Two holders without a stream both give null, which must not count as sharing.
    return stream && stream == StreamOf(b);
}

int ChannelStreams::TypeOf(const void* holder) const {
    for (const auto& [type, stream] : m_streams)
        if (stream->holders.count(holder)) return type;
    return -1;
}
