// The simulated NVR's record server in both forms and its faults, as a client meets them.
#include "SimNvr.h"
#include "sdk/brevon/KVSocket.h"
#include "sdk/brevon/NvrProtocol.h"
#include "sdk/brevon/NvrWireTime.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <gtest/gtest.h>

using namespace nvr;

namespace {

// One blocking connection to the simulated server. send() writes a whole message, while next() is
// built on header() and read(). A failed ASSERT in send() ends only that call, so a test goes on
// and fails again at the read that follows.
struct Client {
    explicit Client(int port) { EXPECT_EQ(socket.Connect("127.0.0.1", port, 3000), 0); }
    void send(std::uint32_t command, const QByteArray& body = {}) {
        const QByteArray m = EncodeMessage(command, body);
        ASSERT_EQ(socket.BlockSend(m.constData(), m.size(), 0), m.size());
    }
    // Returns nothing when fewer bytes than asked for arrive. A length of 0 gives an empty body
    // without touching the socket, which messages without a body rely on.
    std::optional<QByteArray> read(std::uint32_t length) {
        QByteArray bytes(int(length), '\0');
        if (length && socket.BlockRecv(bytes.data(), int(length), 3000, nullptr) != int(length)) return std::nullopt;
        return bytes;
    }
    std::optional<MsgHeader> header() {
        auto bytes = read(kHeaderSize);
        return bytes ? DecodeHeader(AsBytes(*bytes)) : std::nullopt;
    }
    // The next message that is not a frame, its frames counted.
    std::optional<std::pair<MsgHeader, QByteArray>> next(int* frames = nullptr) {
        // The body is read even for frames, because the next header starts right behind it. A
        // header whose announced length never arrives ends the loop with nothing.
        for (;;) {
            auto h = header();
            if (!h) return std::nullopt;
            auto body = read(h->length);
            if (!body) return std::nullopt;
            if (h->command != kFrame) return std::make_pair(*h, *body);
            if (frames) ++*frames;
        }
    }
    CKVSocket socket;
};

// An empty query leaves the server as it is and returns its state. The helper expects the query to
// be accepted, so a query meant to be refused has to call nvr.Control directly.
QJsonObject Control(SimNvr& nvr, const QByteArray& query) {
    QByteArray json;
    EXPECT_TRUE(nvr.Control(query, json));
    return QJsonDocument::fromJson(json).object();
}

}  // namespace

TEST(SimNvr, PcFormSearchesPlaysAndLogsSeeks) {
    SimNvr nvr(false, 2, {});
    QString error;
    ASSERT_TRUE(nvr.Start(0, error));
    Client client(nvr.Port());
    client.send(kPcSearch, EncodeSearchRequest({19, 2, "2015_05_18"}));
    std::vector<RemoteFileEntry> entries;
    // The loop stops at the first message that is not a found entry. next() has already consumed
    // that message, so the connection is ready for the open request.
    for (auto m = client.next(); m && m->first.command == kPcSearchFound; m = client.next())
        entries.push_back(*DecodeFileEntry(AsBytes(m->second)));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].fileName, "ch02_10_00_00.h264");
    EXPECT_EQ(entries[0].sourceKind, 0u);  // the client has to list it as kind 1
    EXPECT_EQ(entries[1].recordType, 2u);

    client.send(kOpenFile, EncodeOpenName(entries[0].fileName, true));
    auto answer = client.next();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->first.length, 68u);
    const FileInfo info = *DecodeFileInfo(AsBytes(answer->second));
    EXPECT_EQ(info.last, 1500u);
    EXPECT_EQ(info.fileSize, entries[0].size);
    client.send(kStartSending, StartBody());
    // Sending has started by now, so frames can arrive ahead of the answer to the seek; next()
    // reads past them until kSeekDone.
    client.send(kSeek, EncodeSeekBody(30));
    int frames = 0;
    auto done = client.next(&frames);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->first.command, kSeekDone);
    client.send(kStopSending);
    // The server logs the position as it was sent: 30 in the seek body comes back as 30.
    EXPECT_EQ(Control(nvr, "")["seeks"].toArray().first().toInt(), 30);
    EXPECT_EQ(Control(nvr, "")["commands"].toArray().first().toInt(), int(kPcSearch));
}

TEST(SimNvr, LinuxFormAnswersInBatches) {
    SimNvr nvr(true, 1, {});
    QString error;
    ASSERT_TRUE(nvr.Start(0, error));
    Client client(nvr.Port());
    const auto [start, end] = WireDayRange(2015, 5, 18);
    client.send(kLinuxSearch, EncodeLinuxSearchRequest({start, end, 1, 19, 0}));
    // A search is answered first by a batch of length 0. It does not mean that nothing was found:
    // the records follow in the next batch, and only kLinuxSearchEnd closes the answer.
    auto empty = client.next();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->first, (MsgHeader{0, kLinuxSearchBatch}));
    auto batch = client.next();
    ASSERT_TRUE(batch);
    const auto records = DecodeLinuxBatch(AsBytes(batch->second));
    ASSERT_EQ(records.size(), 3u);
    // Record times count in seconds from the start of the day searched, so 10 * 3600 = 36000 puts
    // the first recording at 10:00.
    EXPECT_EQ(records[0].start, start + 10 * 3600);
    EXPECT_EQ(client.next()->first.command, kLinuxSearchEnd);

    client.send(kOpenFile, EncodeOpenName(LinuxFileName(records[0]), false));
    const FileInfo info = *DecodeFileInfo(AsBytes(client.next()->second));
    EXPECT_EQ(info.last, 59u);  // seconds: the time of the last frame
    EXPECT_EQ(info.fileSize, LinuxFileSize(records[0]));
}

TEST(SimNvr, FaultsShowInWhatTheClientReads) {
    SimNvr nvr(true, 1, {});
    QString error;
    ASSERT_TRUE(nvr.Start(0, error));
    const auto [start, end] = WireDayRange(2015, 5, 18);
    const QByteArray search = EncodeLinuxSearchRequest({start, end, 1, 19, 0});
    struct Case { const char* mode; std::uint32_t command; QByteArray body; MsgHeader expected; } cases[] = {
        {"open64", kOpenFile, "1_0_0_10.h264", {64, kOpenAnswer}},
        {"batch70", kLinuxSearch, search, {0, kLinuxSearchBatch}},
        {"hugebatch", kLinuxSearch, search, {0xFFFFFFFF, kLinuxSearchBatch}},
    };
    for (const auto& c : cases) {
        // The mode is set before the client connects, and each case takes a new connection because
        // the previous one still holds unread bytes. Only headers are read here: next() would try
        // to fetch the 0xFFFFFFFF bytes that hugebatch announces.
        Control(nvr, QByteArray("mode=") + c.mode);
        Client client(nvr.Port());
        client.send(c.command, c.body);
        EXPECT_EQ(client.header(), c.expected) << c.mode;
        // The first header of this mode equals that of a normal search, an empty batch, so the
        // fault shows only in the second one. With no body in between, header() can be called
        // twice in a row.
        if (QByteArray(c.mode) == "batch70") EXPECT_EQ(client.header()->length, 70u);
    }
    // A download that breaks at 97 %.
    Control(nvr, "mode=close97");
    Client client(nvr.Port());
    client.send(kOpenFile, "1_0_0_10.h264");
    const std::uint32_t size = DecodeFileInfo(AsBytes(client.next()->second))->fileSize;
    client.send(kDownload, EncodeDownloadRequest({"1_0_0_10.h264"}));
    std::uint64_t received = 0;
    while (auto h = client.header()) {
        // Headers count towards the percentage as well as bodies. The announced length is added
        // before the body is read, so a message cut off inside its body still counts in full.
        received += kHeaderSize + h->length;
        if (!client.read(h->length)) break;
    }
    EXPECT_EQ(DownloadPercent(received, size), 97);
    QByteArray json;
    EXPECT_FALSE(nvr.Control("mode=nonsense", json));
}
