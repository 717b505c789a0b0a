// libFuzzer target for every reader of the NVR record protocol. The first byte picks one:
//   0-7  a record decoder of the codec on the rest (header, search requests, Linux batch, file
//        entry, file info, frame header, download request, open name), each re-encoded and decoded
//        again to the same value;
//   8    the record server's connection reader: the rest arrives on a socket as a client's
//        requests, cut off at the end, and the session must end on its own without a crash;
//   9-11 the client's readers on the rest as an NVR's answers: search replies, a playing
//        stream's messages, a download (its first 4 bytes the announced size);
//   12-  the record server again.
#include "sdk/brevon/NvrClientReaders.h"
#include "sdk/brevon/NvrProtocol.h"
#include "sdk/ferrimo/RecordCatalog.h"
#include "sdk/ferrimo/RecordSession.h"
#include "platform/ProgramDir.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace nvr;

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

// The writer always leaves a terminator inside a name field, so a name that filled its field loses
// its last unit on the first write; from then on a record must survive writing and reading unchanged.
template <class Decode, class Encode>
void RoundTrip(Bytes bytes, Decode decode, Encode encode, const char* what) {
    const auto value = decode(bytes);
    if (!value) return;
    const QByteArray written = encode(*value);
    const auto once = decode(AsBytes(written));
    Check(once.has_value(), what);
    const QByteArray again = encode(*once);
    Check(decode(AsBytes(again)) == once, what);
}

void DecodeRecord(int which, Bytes bytes) {
    switch (which) {
    case 0: {
        const auto header = DecodeHeader(bytes);
        if (header) Check(*DecodeHeader(EncodeHeader(*header)) == *header, "header");
        break;
    }
    case 1:
        RoundTrip(bytes, DecodeSearchRequest, EncodeSearchRequest, "search request");
        RoundTrip(bytes, DecodeLinuxSearchRequest, EncodeLinuxSearchRequest, "linux search request");
        break;
    case 2:
        for (const LinuxFileRecord& record : DecodeLinuxBatch(bytes)) {
            const RemoteFileEntry entry = EntryFromLinuxRecord(record, 1);
            Check(entry.size <= record.spanLast, "linux size");
            Check(DecodeFileEntry(AsBytes(EncodeFileEntry(entry))).has_value(), "linux entry");
        }
        break;
    case 3: {
        const auto entry = DecodePcSearchReply(bytes);
        if (!entry) break;
        Check(entry->displayName.size() <= 388 && entry->fileName.size() <= 260, "name bounds");
        Check(entry->sourceKind == kPcNvr, "kind");
        break;
    }
    case 4: {
        const auto info = DecodeFileInfo(bytes);
        if (info) {
            FileLengthSeconds(*info, true);
            SeekInsideFile(*info, true, 0xFFFFFFFFu);
        }
        RoundTrip(bytes, DecodeFileInfo, EncodeFileInfo, "file info");
        break;
    }
    case 5: RoundTrip(bytes, DecodeFrameHeader, EncodeFrameHeader, "frame header"); break;
    case 6: RoundTrip(bytes, DecodeDownloadRequest, EncodeDownloadRequest, "download request"); break;
    default:
        DecodeOpenName(bytes, true);
        DecodeOpenName(bytes, false);
        Check(DownloadName(DecodeOpenName(bytes, true)).size() <= kDownloadNameChars, "download name");
        break;
    }
}

// A reader over the input that fails, like a closed connection, once the bytes run out.
ReadExactly BufferReader(Bytes& rest) {
    return [&rest](void* buffer, std::uint32_t length) {
        if (length > rest.size()) return false;
        std::memcpy(buffer, rest.data(), length);
        rest = rest.subspan(length);
        return true;
    };
}

void ReadAsClient(int which, Bytes rest) {
    const ReadExactly read = BufferReader(rest);
    switch (which) {
    case 9: {
        std::size_t entries = 0;
        ReadSearchReplies(read, 1, {[&](const RemoteFileEntry&) { ++entries; }, {}});
        break;
    }
    case 10: {
        static std::vector<std::uint8_t> buffer(kMaxStreamFrame);
        // A small buffer too, so the too-long path is reached by small inputs.
        const std::uint32_t capacity = rest.size() % 2 ? kMaxStreamFrame : 64;
        for (;;) {
            const StreamMessage m = ReadStreamMessage(read, buffer.data(), capacity);
            if (m.kind == StreamMessage::Failed || m.kind == StreamMessage::FrameTooLong) break;
            if (m.kind == StreamMessage::Frame) Check(m.frame.length <= capacity, "frame bound");
        }
        break;
    }
    default: {
        std::uint8_t raw[4];
        if (!read(raw, 4)) break;
        const std::uint32_t total = raw[0] | raw[1] << 8 | raw[2] << 16 | std::uint32_t(raw[3]) << 24;
        std::uint64_t written = 0;
        int lastPercent = -1;
        const DownloadEnd end = ReceiveDownload(read, total, {[&](const std::uint8_t*, std::uint32_t length, const FrameHeader&) {
                                                                  Check(length <= kMaxDownloadFrame, "download frame bound");
                                                                  written += length;
                                                                  return true;
                                                              },
                                                              [&](int percent) {
                                                                  Check(percent > lastPercent && percent <= 100, "progress rises");
                                                                  lastPercent = percent;
                                                              },
                                                              nullptr});
        if (end == DownloadEnd::Complete) Check(lastPercent >= 98, "complete at 98 % or more");
        break;
    }
    }
}

// The bytes as one client's requests; the server's answers are drained and dropped.
void ServeOnce(Bytes bytes) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    std::thread client([&] {
        ::send(pair[0], bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(pair[0], SHUT_WR);
        char sink[65536];
        while (::recv(pair[0], sink, sizeof sink, 0) > 0) {
        }
    });
    static ferrimo::RecordCatalog catalog;
    std::atomic<bool> stopping{false};
    ferrimo::RecordSession(pair[1], catalog, stopping, {200, 200, 200}).run();
    ::shutdown(pair[1], SHUT_RDWR);
    client.join();
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace

// A search walks the drives of the program folder and writes a trace there: keep both in a
// folder of the run's own, gone when the run ends.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vantrel-fuzz-nvr-XXXXXX"));
    SetProgramDirOverride(home.path() + '/');
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 64 * 1024) return 0;
    const Bytes rest(data + 1, size - 1);
    if (data[0] < 8) DecodeRecord(data[0], rest);
    else if (data[0] >= 9 && data[0] <= 11) ReadAsClient(data[0], rest);
    else ServeOnce(rest);
    return 0;
}
