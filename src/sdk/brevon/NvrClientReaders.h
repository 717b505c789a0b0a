#pragma once
// The client's readers of the record protocol: the search replies, the stream's messages and the
// download's frames. Each reads through a callable that fills exactly the bytes asked for or fails,
// so the same code runs on a socket and on a fuzzer's buffer, and each bounds every length it is
// told before it allocates or reads.
#include "NvrProtocol.h"

#include <atomic>
#include <functional>

namespace nvr {

// Fills exactly length bytes of buffer; false on a close, an error or a time-out.
using ReadExactly = std::function<bool(void* buffer, std::uint32_t length)>;
// Reads and drops length bytes in pieces of at most 1024 bytes.
bool DiscardBody(const ReadExactly& read, std::uint32_t length);

// A Linux batch longer than this ends the search: 32,768 records, far more than a day holds.
constexpr std::uint32_t kMaxLinuxBatch = 32768u * kLinuxFileRecordSize;

enum class SearchEnd {
    EndMessage,      // 103 or 0x10067
    ConnectionLost,  // a header or a body did not arrive whole (close, time-out)
    BadReply,        // a batch longer than the cap
};
struct SearchReplyHandlers {
    std::function<void(const RemoteFileEntry&)> entry;  // one per listed file, in order
    std::function<void()> linuxBatchDone;               // after every Linux batch that had a body
};
// Reads replies until the end message; every PC entry is listed as a PC NVR file, every Linux
// record as a Linux NVR file of linuxChannel. Commands it does not know are skipped (no body).
SearchEnd ReadSearchReplies(const ReadExactly& read, std::uint32_t linuxChannel, const SearchReplyHandlers& handlers);

// One message of a playing stream.
struct StreamMessage {
    enum Kind {
        Frame,         // header and data (data in the caller's buffer)
        EmptyFrame,    // a frame of kind 2: no data
        SeekDone,      // 4709, body dropped
        Answer,        // 4965 or 5221, body dropped
        StreamEnd,     // 5477, body dropped
        Other,         // any other command: nothing read
        Failed,        // a read failed: the stream is broken
        FrameTooLong,  // a frame longer than the buffer: the stream cannot go on
    } kind = Failed;
    FrameHeader frame;
};
// beforeData runs between a frame's header and its data (the source waits there while the player
// holds too many pictures).
StreamMessage ReadStreamMessage(const ReadExactly& read, std::uint8_t* buffer, std::uint32_t capacity,
                                const std::function<void()>& beforeData = {});

enum class DownloadEnd { Complete, Failed, Stopped };
struct DownloadHandlers {
    // A frame's data (whole units from the NVR) and its key-frame mark; false stops the download
    // as failed (the file cannot take it).
    std::function<bool(const std::uint8_t* data, std::uint32_t length, const FrameHeader& header)> frame;
    std::function<void(int percent)> progress;  // each time the whole percent rises
    const std::atomic<bool>* run = nullptr;     // cleared by the user to stop
};
// Receives a download of total bytes (headers counted) until every byte arrived. A connection
// that breaks at 98 % or more still counts as complete; a frame above 512000 bytes fails it.
DownloadEnd ReceiveDownload(const ReadExactly& read, std::uint32_t total, const DownloadHandlers& handlers);

}  // namespace nvr
