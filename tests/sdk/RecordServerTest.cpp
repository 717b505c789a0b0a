// The record server on a loopback port over a record tree of real recordings, driven by a client
// that speaks the protocol byte by byte.
#include "RecordServerVisitors.h"
#include "common/TempDir.h"
#include "common/WaitFor.h"
#include "qmavplayer/PlayerFixtures.h"
#include "platform/Drives.h"
#include "sdk/brevon/KVSocket.h"
#include "sdk/brevon/NvrProtocol.h"
#include "sdk/ferrimo/CKVFileServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <chrono>
#include <set>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace nvr;

namespace {

constexpr int kPictures = 1000;  // 40 s at 25 pictures a second

// One client connection with the reads the tests need.
class Client {
public:
    explicit Client(unsigned short port) { connected = socket.Connect("127.0.0.1", port, 3000) == 0; }
    bool send(std::uint32_t command, const QByteArray& body) {
        const QByteArray message = EncodeMessage(command, body);
        return socket.BlockSend(message.constData(), message.size(), 0) == message.size();
    }
    bool sendRaw(const QByteArray& bytes) { return socket.BlockSend(bytes.constData(), bytes.size(), 0) == bytes.size(); }
    std::optional<QByteArray> read(int length, int timeoutMs = 5000) {
        QByteArray bytes(length, '\0');
        if (length == 0) return bytes;
        if (socket.BlockRecv(bytes.data(), length, timeoutMs, nullptr) != length) return std::nullopt;
        return bytes;
    }
    std::optional<MsgHeader> header(int timeoutMs = 5000) {
        const auto bytes = read(kHeaderSize, timeoutMs);
        return bytes ? DecodeHeader(AsBytes(*bytes)) : std::nullopt;
    }
    // Reads messages until `command`, skipping frames; their headers go to `frames`.
    std::optional<QByteArray> until(std::uint32_t command, std::vector<FrameHeader>* frames = nullptr) {
        for (;;) {
            const auto h = header();
            if (!h) return std::nullopt;
            const auto body = read(static_cast<int>(h->length));
            if (!body) return std::nullopt;
            if (h->command == command) return body;
            if (h->command == kFrame && frames) frames->push_back(*DecodeFrameHeader(AsBytes(*body)));
        }
    }
    std::vector<RemoteFileEntry> search(std::uint32_t type, std::uint32_t channel, const QString& day) {
        std::vector<RemoteFileEntry> entries;
        send(kPcSearch, EncodeSearchRequest({type, channel, day}));
        for (;;) {
            const auto h = header();
            if (!h || h->command == kPcSearchEnd) break;
            const auto body = read(static_cast<int>(h->length));
            if (!body) break;
            entries.push_back(*DecodePcSearchReply(AsBytes(*body)));
        }
        return entries;
    }
    bool closedByServer(int timeoutMs) {
        char byte;
        return socket.BlockRecv(&byte, 1, timeoutMs, nullptr) < 0;
    }
    CKVSocket socket;
    bool connected = false;
};

class RecordServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempProgramDir;
        ReloadDriveMap();
        fixtures::Recording recording;
        recording.sound = fixtures::Sound::None;
        recording.width = 640;
        recording.height = 480;
        recording.pictures = kPictures;
        recording.gop = 2;  // key pictures often enough to pass the size floor and to seek to
        const QString day = s_dir->path() + "C/VOV/Record/%1/cam(127.0.0.1_80)/2015_05_18/";
        for (const QString& kind : {QStringLiteral("Normal"), QStringLiteral("Alarm")}) {
            QDir().mkpath(day.arg(kind));
            for (const char* name : {"127.0.0.1_80_CH01_10_00_00.avi", "127.0.0.1_80_CH02_10_00_00.avi"})
                ASSERT_TRUE(fixtures::WriteAvi(day.arg(kind) + name, recording));
        }
        // A file too small to hold pictures is not listed.
        QFile small(day.arg("Normal") + "127.0.0.1_80_CH01_11_00_00.avi");
        ASSERT_TRUE(small.open(QIODevice::WriteOnly));
        small.write(QByteArray(1000, 'x'));
        s_recording = day.arg("Normal") + "127.0.0.1_80_CH01_10_00_00.avi";
    }
    static void TearDownTestSuite() {
        delete s_dir;
        ReloadDriveMap();
    }
    void SetUp() override {
        ASSERT_GE(QFileInfo(s_recording).size(), 526337) << "recordings must pass the search's size floor";
        ASSERT_EQ(server.StartService(0, nullptr), 0);
    }
    RemoteFileEntry listedRecording() {
        Client client(server.Port());
        for (const auto& entry : client.search(5, 1, "2015_05_18"))
            if (entry.displayName.endsWith("CH01_10_00_00.avi")) return entry;
        ADD_FAILURE() << "recording not listed";
        return {};
    }
    static inline TempProgramDir* s_dir = nullptr;
    static inline QString s_recording;
    CKVFileServer server;
};

}  // namespace

TEST_F(RecordServerTest, SearchListsTheChannelOfEveryKindAskedFor) {
    Client client(server.Port());
    ASSERT_TRUE(client.connected);
    const auto both = client.search(19, 1, "2015_05_18");
    ASSERT_EQ(both.size(), 2u);
    std::set<std::uint32_t> types;
    for (const auto& entry : both) {
        types.insert(entry.recordType);
        EXPECT_EQ(entry.displayName, "cam(127.0.0.1_80)\\127.0.0.1_80_CH01_10_00_00.avi");
        EXPECT_EQ(entry.sourceKind, kPcNvr);
        EXPECT_EQ(entry.channel, 1u);
        EXPECT_EQ(entry.sourceCode, 0u);
        EXPECT_GE(entry.size, 526337u);
        EXPECT_GE(entry.end, entry.start);
        // The download asks by stem: the name must hold no dot before its extension.
        EXPECT_EQ(DownloadName(entry.fileName), entry.fileName.left(entry.fileName.indexOf('.')) + ".h264");
        EXPECT_EQ(entry.fileName.count('.'), 1);
    }
    EXPECT_EQ(types, (std::set<std::uint32_t>{2, 5}));
    EXPECT_NE(both[0].fileName, both[1].fileName);
    EXPECT_EQ(client.search(2, 2, "2015_05_18").size(), 1u);
    EXPECT_TRUE(client.search(19, 1, "2015_05_19").empty());  // no match: the end at once
    EXPECT_TRUE(client.search(19, 1, "../..").empty());
}

TEST_F(RecordServerTest, PlaysSeeksAndStopsAListedFile) {
    const RemoteFileEntry entry = listedRecording();
    Client client(server.Port());
    ASSERT_TRUE(client.send(kOpenFile, EncodeOpenName(entry.fileName, true)));
    const auto answer = client.header();
    ASSERT_TRUE(answer);
    ASSERT_EQ(*answer, (MsgHeader{68, kOpenAnswer}));
    const FileInfo info = *DecodeFileInfo(AsBytes(*client.read(68)));
    EXPECT_EQ(info.frameRate, 25000u);
    EXPECT_EQ(info.last, std::uint32_t(kPictures));
    EXPECT_EQ(info.width, 640u);
    EXPECT_EQ(FileLengthSeconds(info, true), 40u);

    ASSERT_TRUE(client.send(kStartSending, StartBody()));
    std::vector<FrameHeader> frames;
    ASSERT_TRUE(client.until(kStreamEnd, &frames));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().number, 1u);
    EXPECT_NE(frames.front().keyFrame, 0u);
    EXPECT_EQ(frames.back().number, std::uint32_t(kPictures));
    EXPECT_EQ(frames.back().time, (kPictures - 1) * 40);  // ms on the picture grid
    for (size_t i = 1; i < frames.size(); ++i) ASSERT_GE(frames[i].number, frames[i - 1].number);

    // A seek answers 4709; the restart begins at a key picture at or before the position.
    ASSERT_TRUE(client.send(kSeek, EncodeSeekBody(5)));
    ASSERT_TRUE(client.until(kSeekDone));
    ASSERT_TRUE(client.send(kStartSending, StartBody()));
    frames.clear();
    ASSERT_TRUE(client.until(kStreamEnd, &frames));
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(frames.front().keyFrame, 0u);
    EXPECT_LE(frames.front().number, 126u);
    EXPECT_GT(frames.front().number, 100u);

    // Stop: nothing more comes, and the connection stays usable.
    ASSERT_TRUE(client.send(kStartSending, StartBody()));
    ASSERT_TRUE(client.send(kStopSending, {}));
    ASSERT_TRUE(client.send(kCancelSearch, {}));  // an unknown-here command is skipped
    ASSERT_TRUE(client.send(kOpenFile, EncodeOpenName("nothing.avi", true)));
    ASSERT_TRUE(client.until(kOpenAnswer));
}

TEST_F(RecordServerTest, OpensOnlyListedFiles) {
    const QString unlisted[] = {"127.0.0.1_80_CH01_10_00_00.avi", "../../../../etc/passwd", s_recording,
                                "CH01_10_00_00_0000000000000000.avi"};
    for (const QString& name : unlisted) {
        Client client(server.Port());
        for (bool wide : {true, false}) {
            ASSERT_TRUE(client.send(kOpenFile, EncodeOpenName(name, wide)));
            EXPECT_EQ(client.header(), (MsgHeader{0, kOpenAnswer})) << name.toStdString();
        }
    }
}

TEST_F(RecordServerTest, DownloadSendsExactlyTheSizeItAnnounced) {
    const RemoteFileEntry entry = listedRecording();
    Client client(server.Port());
    const QByteArray name = DownloadName(entry.fileName).toUtf8();
    ASSERT_TRUE(client.send(kOpenFile, name));
    ASSERT_EQ(client.header(), (MsgHeader{68, kOpenAnswer}));
    const std::uint32_t size = DecodeFileInfo(AsBytes(*client.read(68)))->fileSize;
    ASSERT_GT(size, 0u);
    ASSERT_TRUE(client.send(kDownload, EncodeDownloadRequest({DownloadName(entry.fileName)})));
    std::uint64_t received = 0;
    int units = 0;
    while (received < size) {
        const auto h = client.header();
        ASSERT_TRUE(h);
        ASSERT_EQ(h->command, kFrame);
        const auto frame = DecodeFrameHeader(AsBytes(*client.read(kFrameHeaderSize)));
        ASSERT_LE(frame->length, kMaxDownloadFrame);
        ASSERT_TRUE(client.read(static_cast<int>(frame->length)));
        received += kHeaderSize + kFrameHeaderSize + frame->length;
        ++units;
    }
    EXPECT_EQ(received, size);
    // Every unit of the recording came (the recorder keeps its parameter sets in the stream).
    EXPECT_EQ(units, static_cast<int>(fixtures::DemuxUnits(s_recording).size()));
    char extra;
    EXPECT_EQ(client.socket.BlockRecv(&extra, 1, 300, nullptr), 0);  // nothing after the last byte
}

TEST_F(RecordServerTest, DropsClientsThatAnnounceTooMuchOrStall) {
    server.StopService();
    server.SetLimits({300, 2000, 2000});
    ASSERT_EQ(server.StartService(0, nullptr), 0);
    struct Case { const char* what; QByteArray bytes; } cases[] = {
        {"4 GB open", EncodeMessage(kOpenFile, {}).replace(0, 4, QByteArray(4, '\xff'))},
        {"4 GB unknown command", QByteArray::fromHex("ffffffff12345678")},
        {"short search", EncodeMessage(kPcSearch, QByteArray(100, '\0'))},
        {"half a header", QByteArray::fromHex("0000")},
        {"body never sent", QByteArray::fromHex("0002000065010000")},
        {"nothing at all", QByteArray()},
    };
    for (const auto& c : cases) {
        Client client(server.Port());
        ASSERT_TRUE(client.sendRaw(c.bytes) || c.bytes.isEmpty());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(client.closedByServer(5000)) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.what;
    }
    // The server still serves.
    Client client(server.Port());
    EXPECT_EQ(client.search(5, 1, "2015_05_18").size(), 1u);
}

TEST_F(RecordServerTest, StopClosesEveryConnectionAndJoins) {
    const RemoteFileEntry entry = listedRecording();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 16; ++i) {
        auto client = std::make_unique<Client>(server.Port());
        ASSERT_TRUE(client->send(kOpenFile, EncodeOpenName(entry.fileName, true)));
        ASSERT_TRUE(client->until(kOpenAnswer));
        ASSERT_TRUE(client->send(kStartSending, StartBody()));  // and then never read
        clients.push_back(std::move(client));
    }
    const unsigned short port = server.Port();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.StopService(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(server.IsRunning());
    Client late(port);
    EXPECT_FALSE(late.connected);
}

// Strangers hold connections that never ask for anything; a visitor from another address still
// finds a place at once. Each stranger address keeps its connections at their number, connecting
// again whenever the server closes one.
TEST_F(RecordServerTest, IdleConnectionsOfStrangersNeverKeepAnotherAddressOut) {
    const struct {
        const char* what;
        int addresses;
        int perAddress;
    } attacks[] = {
        {"one address, more connections than the server has places", 1, CKVFileServer::kMaxClients + 8},
        {"many addresses, every place taken", 8, CKVFileServer::kMaxClients / 4 + 2},
    };
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.what);
        std::vector<std::string> addresses;
        for (int i = 0; i < attack.addresses; ++i) addresses.push_back("127.0.0." + std::to_string(10 + i));
        const IdleStrangers strangers(server.Port(), addresses, attack.perAddress);
        ASSERT_TRUE(WaitFor([&] { return strangers.Connections() >= attack.addresses * attack.perAddress; }));
        QThread::msleep(200);  // the server has taken every connection it will take
        EXPECT_EQ(SearchFrom("127.0.0.2", server.Port(), {5, 1, "2015_05_18"}, 5000).entries, 1);
    }
}

// A connection that asks for nothing is closed within the first request's limit; one that has
// asked keeps its place until the idle limit.
TEST_F(RecordServerTest, ClosesAConnectionThatAsksForNothingLongBeforeTheIdleLimit) {
    server.StopService();
    ferrimo::SessionLimits limits;
    limits.idleMs = 6000;
    limits.firstRequestMs = 300;
    server.SetLimits(limits);
    ASSERT_EQ(server.StartService(0, nullptr), 0);
    Client silent(server.Port());
    Client asking(server.Port());
    ASSERT_EQ(asking.search(5, 1, "2015_05_18").size(), 1u);
    EXPECT_TRUE(silent.closedByServer(3000));
    EXPECT_FALSE(asking.closedByServer(500));
}

// A place is for what the server serves. A connection whose first command serves nothing (an
// empty stop, start or seek with no file open, an unknown command, a cancel before any search)
// is closed at once. Two addresses whose connections searched and then idle hold every place: a
// visitor from a third is answered once one of them has been idle past the minimum, not before.
TEST_F(RecordServerTest, TwoAddressesHoldingEveryPlaceLeaveAThirdAnswered) {
    server.StopService();
    ferrimo::SessionLimits limits;
    limits.idleBeforeGivingWayMs = 1500;
    server.SetLimits(limits);
    ASSERT_EQ(server.StartService(0, nullptr), 0);
    const struct {
        const char* what;
        QByteArray bytes;
    } empties[] = {
        {"an empty stop", EncodeMessage(kStopSending, {})},
        {"an empty start", EncodeMessage(kStartSending, StartBody())},
        {"an empty seek", EncodeMessage(kSeek, EncodeSeekBody(5))},
        {"an unknown command", EncodeMessage(0x1234, {})},
        {"a cancel before any search", EncodeMessage(kCancelSearch, {})},
    };
    for (const auto& empty : empties) {
        Client client(server.Port());
        ASSERT_TRUE(client.sendRaw(empty.bytes));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(client.closedByServer(3000)) << empty.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << empty.what;
    }

    const SearchRequest ask{5, 1, "2015_05_18"};
    std::vector<int> held;
    for (const char* holder : {"127.0.0.10", "127.0.0.11"})
        for (int i = 0; i < CKVFileServer::kMaxClientsPerAddress; ++i) {
            int fd = -1;
            ASSERT_EQ(SearchFrom(holder, server.Port(), ask, 5000, &fd).entries, 1);
            held.push_back(fd);
        }
    // Each holder has just been heard from (a cancel after its search is taken and serves nothing).
    for (int fd : held) ASSERT_EQ(::send(fd, EncodeMessage(kCancelSearch, {}).constData(), kHeaderSize, MSG_NOSIGNAL), kHeaderSize);
    QThread::msleep(100);
    struct Visit {
        const char* what;
        const char* from;
        int waitMs;   // before the visit, after the last
        int entries;  // -1: closed without an answer
    } visits[] = {
        {"every place taken, none idle long enough", "127.0.0.12", 0, -1},
        {"a holder at its share is refused", "127.0.0.10", 1800, -1},
        {"the idle longest gives way to a third address", "127.0.0.12", 0, 1},
        {"and again to the next", "127.0.0.13", 0, 1},
    };
    for (const Visit& visit : visits) {
        QThread::msleep(visit.waitMs);
        EXPECT_EQ(SearchFrom(visit.from, server.Port(), ask, 3000).entries, visit.entries) << visit.what;
    }
    for (int fd : held) ::close(fd);
}
