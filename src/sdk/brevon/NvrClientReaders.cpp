/*
 * Turns the bytes of an NVR connection into search entries, stream messages and download frames.
 * Each reader first takes a message header, whose command decides what is read next, so a step
 * that consumes too much or too little makes the next header come from the wrong place.
 * ReadSearchReplies and ReceiveDownload loop until an end condition and hand their results to
 * callbacks, while ReadStreamMessage handles one message per call and leaves the looping to its
 * caller. No state is kept between calls.
 */
#include "NvrClientReaders.h"

#include <algorithm>
#include <vector>

namespace nvr {

namespace {

std::optional<MsgHeader> ReadHeader(const ReadExactly& read) {
    std::uint8_t raw[kHeaderSize];
    if (!read(raw, kHeaderSize)) return std::nullopt;
    return DecodeHeader(Bytes(raw, kHeaderSize));
}

std::optional<FrameHeader> ReadFrameHeader(const ReadExactly& read) {
    std::uint8_t raw[kFrameHeaderSize];
    if (!read(raw, kFrameHeaderSize)) return std::nullopt;
    return DecodeFrameHeader(Bytes(raw, kFrameHeaderSize));
}

}  // namespace

// A body of 2500 bytes goes in pieces of 1024, 1024 and 452; a length of 0 succeeds without a
// read.
bool DiscardBody(const ReadExactly& read, std::uint32_t length) {
    std::uint8_t sink[1024];
    while (length > 0) {
        const std::uint32_t piece = std::min<std::uint32_t>(length, sizeof sink);
        if (!read(sink, piece)) return false;
        length -= piece;
    }
    return true;
}

SearchEnd ReadSearchReplies(const ReadExactly& read, std::uint32_t linuxChannel, const SearchReplyHandlers& handlers) {
    for (;;) {
        const auto header = ReadHeader(read);
        if (!header) return SearchEnd::ConnectionLost;
        switch (header->command) {
        case kPcSearchFound: {
            // The reply is a fixed record whatever length the header claims.
            std::uint8_t raw[kFileEntrySize];
            if (!read(raw, kFileEntrySize)) return SearchEnd::ConnectionLost;
            if (const auto entry = DecodePcSearchReply(Bytes(raw, kFileEntrySize))) handlers.entry(*entry);
            break;
        }
        case kPcSearchEnd:
        case kLinuxSearchEnd:
            return SearchEnd::EndMessage;
        case kLinuxSearchBatch: {
            // An empty batch is passed over without a call to linuxBatchDone.
            if (header->length == 0) break;
            // The length comes from the peer, so the cap is tested before memory is reserved for
            // it.
            if (header->length > kMaxLinuxBatch) return SearchEnd::BadReply;
            std::vector<std::uint8_t> batch(header->length);
            if (!read(batch.data(), header->length)) return SearchEnd::ConnectionLost;
            for (const LinuxFileRecord& record : DecodeLinuxBatch(Bytes(batch.data(), batch.size())))
                handlers.entry(EntryFromLinuxRecord(record, linuxChannel));
            if (handlers.linuxBatchDone) handlers.linuxBatchDone();
            break;
        }
        default:
            break;
        }
    }
}

StreamMessage ReadStreamMessage(const ReadExactly& read, std::uint8_t* buffer, std::uint32_t capacity,
                                const std::function<void()>& beforeData) {
    // The kind starts as Failed, so an early return after a failed read reports a broken stream
    // without setting anything.
    StreamMessage message;
    const auto header = ReadHeader(read);
    if (!header) return message;
    switch (header->command) {
    case kFrame: {
        const auto frame = ReadFrameHeader(read);
        if (!frame) return message;
        // Stored before the checks below, so the caller also gets the header of an empty or
        // overlong frame.
        message.frame = *frame;
        if (frame->kind == kFrameKindEmpty) {
            message.kind = StreamMessage::EmptyFrame;
            return message;
        }
        // The data stays unread here, so a further call would take frame bytes for a message
        // header.
        if (frame->length > capacity) {
            message.kind = StreamMessage::FrameTooLong;
            return message;
        }
        if (beforeData) beforeData();
        if (frame->length && !read(buffer, frame->length)) return message;
        message.kind = StreamMessage::Frame;
        return message;
    }
    case kSeekDone:
    case kStartAnswer:
    case kSeekAnswer:
    case kStreamEnd:
        if (!DiscardBody(read, header->length)) return message;
        message.kind = header->command == kSeekDone    ? StreamMessage::SeekDone
                       : header->command == kStreamEnd ? StreamMessage::StreamEnd
                                                       : StreamMessage::Answer;
        return message;
    default:
        message.kind = StreamMessage::Other;
        return message;
    }
}

DownloadEnd ReceiveDownload(const ReadExactly& read, std::uint32_t total, const DownloadHandlers& handlers) {
    if (total == 0) return DownloadEnd::Failed;
    std::vector<std::uint8_t> data(kMaxDownloadFrame);
    std::uint64_t count = 0;
    int lastPercent = 0;
    // Tested only between messages, so a stop takes effect once the read in progress has returned.
    // A null run means the download cannot be stopped this way.
    const auto running = [&] { return !handlers.run || handlers.run->load(); };
    while (running()) {
        const auto header = ReadHeader(read);
        // A break is forgiven only where a message header is due; inside a frame it fails the
        // download whatever the count. With a total of 1000, a count of 985 gives 98 percent and
        // completes, while 979 gives 97 and fails.
        if (!header) return DownloadCompleteAtBreak(count, total) ? DownloadEnd::Complete : DownloadEnd::Failed;
        count += kHeaderSize;
        if (header->command == kFrame) {
            const auto frame = ReadFrameHeader(read);
            if (!frame) return DownloadEnd::Failed;
            count += kFrameHeaderSize;
            if (frame->kind != kFrameKindEmpty) {
                if (frame->length > kMaxDownloadFrame) return DownloadEnd::Failed;
                if (frame->length && !read(data.data(), frame->length)) return DownloadEnd::Failed;
                count += frame->length;
                if (handlers.frame && !handlers.frame(data.data(), frame->length, *frame)) return DownloadEnd::Failed;
            }
        }
        const int percent = DownloadPercent(count, total);
        if (percent > lastPercent) {
            lastPercent = percent;
            // The last message can carry the count past total, so the reported value is capped at
            // 100.
            if (handlers.progress) handlers.progress(std::min(percent, 100));
        }
        if (count >= total) return DownloadEnd::Complete;
    }
    return DownloadEnd::Stopped;
}

}  // namespace nvr
