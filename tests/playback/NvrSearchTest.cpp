// The record search on the simulated NVR in both forms and under its faults, and the rows it lists.
#include "PlaybackTestSupport.h"
#include "playback/DeviceRecordRows.h"
#include "playback/NvrSearch.h"
#include "sdk/brevon/NvrWireTime.h"
#include "SimulatedNvr.h"
#include "common/TzScope.h"
#include "common/WaitFor.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace quaylet;
using nvr::RemoteFileEntry;

namespace {

// What one search handed its owner, gathered from the search thread.
struct Listing {
    NvrSearchHandlers handlers() {
        return {[this] { std::lock_guard lock(mutex); ++begins; },
                [this](const RemoteFileEntry& e) { std::lock_guard lock(mutex); entries.push_back(e); },
                [this] { std::lock_guard lock(mutex); ++batches; },
                [this](NvrSearchEnd e) { std::lock_guard lock(mutex); end = e; ++ends; },
                [this](int result) { std::lock_guard lock(mutex); refused = result; }};
    }
    std::mutex mutex;
    int begins = 0, batches = 0, ends = 0;
    int refused = NvrSearch::Started;
    NvrSearchEnd end = NvrSearchEnd::Complete;
    std::vector<RemoteFileEntry> entries;
};

nvr::SearchRequest Day(std::uint32_t type, std::uint32_t channel) { return {type, channel, "2015_05_18"}; }

// Runs one search to its end.
void Search(SimulatedNvr& nvr, Listing& listing, bool isLinux, nvr::SearchRequest request = Day(19, 2)) {
    NvrSearch search(listing.handlers());
    ASSERT_EQ(search.StartNvrSearch("127.0.0.1", request, nvr.port(), {}, isLinux), NvrSearch::Started);
    ASSERT_TRUE(WaitFor([&] { return !search.IsRunning(); }));
    search.Join();
}

// An NVR that never ends its reply: after the request it sends the same message again and
// again, every intervalMs, until the connection goes.
class EndlessNvr {
public:
    EndlessNvr(QByteArray message, int intervalMs) : m_message(std::move(message)), m_intervalMs(intervalMs) {
        sockaddr_in address;
        m_listener = ListenOnLoopback(1, m_port, address);
        m_thread = std::thread([this] { serve(); });
    }
    ~EndlessNvr() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    unsigned short port() const { return m_port; }

private:
    void serve() {
        const int peer = ::accept(m_listener, nullptr, nullptr);
        if (peer < 0) return;
        char request[256];
        ::recv(peer, request, sizeof request, 0);
        while (!m_stop && ::send(peer, m_message.constData(), size_t(m_message.size()), MSG_NOSIGNAL) == m_message.size())
            if (m_intervalMs) std::this_thread::sleep_for(std::chrono::milliseconds(m_intervalMs));
        ::close(peer);
    }
    QByteArray m_message;
    int m_intervalMs;
    int m_listener = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace

// A search ends by its deadline or its row cap whatever the NVR goes on sending, and a search
// dropped while such an NVR sends ends at once.
TEST(NvrSearch, AChattyOrHostileNvrCannotKeepTheSearch) {
    nvr::RemoteFileEntry row;
    row.fileName = QStringLiteral("ch02_10_00_00.h264");
    row.recordType = 5;
    const struct {
        const char* name;
        QByteArray message;
        int intervalMs;
        std::size_t rows;
    } cases[] = {
        {"a bare header every 100 ms", nvr::EncodeMessage(0x7777, {}), 100, 0},
        {"rows as fast as it can", nvr::EncodeMessage(nvr::kPcSearchFound, nvr::EncodeFileEntry(row)), 0, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EndlessNvr nvr(c.message, c.intervalMs);
        Listing listing;
        NvrSearch search(listing.handlers());
        search.SetLimits(1500, 50);
        QElapsedTimer took;
        took.start();
        ASSERT_EQ(search.StartNvrSearch("127.0.0.1", Day(19, 2), nvr.port(), {}, false), NvrSearch::Started);
        ASSERT_TRUE(WaitFor([&] { return !search.IsRunning(); }, 10000));
        search.Join();
        EXPECT_LT(took.elapsed(), 4000);
        std::lock_guard lock(listing.mutex);
        EXPECT_EQ(listing.entries.size(), c.rows);
        EXPECT_EQ(listing.ends, 1);
        EXPECT_EQ(listing.end, NvrSearchEnd::CutOff);
    }

    EndlessNvr hostile(nvr::EncodeMessage(0x7777, {}), 100);
    Listing listing;
    QElapsedTimer took;
    {
        NvrSearch search(listing.handlers());
        ASSERT_EQ(search.StartNvrSearch("127.0.0.1", Day(19, 2), hostile.port(), {}, false), NvrSearch::Started);
        WaitFor([] { return false; }, 300);
        took.start();
        search.CancelNvrSearch();
    }
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_EQ(listing.end, NvrSearchEnd::Cancelled);  // the owner's own doing: nothing to tell
}

TEST(NvrSearch, PcNvrListsEveryReplyAsPcNvrFile) {
    SimulatedNvr nvr("pc");
    Listing listing;
    Search(nvr, listing, false);
    EXPECT_EQ(listing.begins, 1);
    EXPECT_EQ(listing.ends, 1);
    EXPECT_EQ(listing.end, NvrSearchEnd::Complete);
    ASSERT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(listing.entries[0].fileName, "ch02_10_00_00.h264");
    EXPECT_EQ(listing.entries[1].recordType, 2u);
    for (const RemoteFileEntry& e : listing.entries) EXPECT_EQ(e.sourceKind, nvr::kPcNvr);
    EXPECT_EQ(listing.batches, 0);

    Listing alarms;  // record type 2 only
    Search(nvr, alarms, false, Day(2, 1));
    ASSERT_EQ(alarms.entries.size(), 1u);
    EXPECT_EQ(alarms.entries[0].fileName, "ch01_11_00_00.h264");
}

TEST(NvrSearch, LinuxNvrAsksForTheWholeDayAndListsRecordsInOrder) {
    SimulatedNvr nvr("linux");
    Listing listing;
    NvrSearch search(listing.handlers());
    ASSERT_EQ(search.StartNvrSearch("127.0.0.1", Day(19, 3), nvr.port(), {}, true), NvrSearch::Started);
    ASSERT_TRUE(WaitFor([&] { return !search.IsRunning(); }));
    EXPECT_EQ(search.LastLinuxRequest(), (nvr::LinuxSearchRequest{nvr::WireDayRange(2015, 5, 18).first,
                                                                  nvr::WireDayRange(2015, 5, 18).second, 3, 19, 0}));
    EXPECT_EQ(listing.end, NvrSearchEnd::Complete);
    EXPECT_EQ(listing.batches, 1);  // the empty batch before it counts for nothing
    ASSERT_EQ(listing.entries.size(), 3u);
    const char* names[] = {"3_0_0_10.h264", "3_1_0_11.h264", "3_2_0_12.h264"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(listing.entries[i].fileName, names[i]);
        EXPECT_EQ(listing.entries[i].sourceKind, nvr::kLinuxNvr);
        EXPECT_EQ(listing.entries[i].channel, 3u);
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(listing.entries[i].start).time().hour(), 10 + i);
    }
}

// Every fault of a reply ends the search with what arrived whole before it, and says why: only the
// recorder's end message makes a complete answer. A recorder that never answered gets no begin,
// so its owner keeps the rows it had.
TEST(NvrSearch, BrokenRepliesEndWithWhatArrivedWholeAndSayWhy) {
    struct Case {
        const char* form;
        const char* mode;
        size_t entries;
        int begins;
        NvrSearchEnd end;
    } cases[] = {
        {"linux", "batch70", 2, 1, NvrSearchEnd::Complete},      // two records, the 6 bytes left ignored
        {"linux", "hugebatch", 0, 1, NvrSearchEnd::Unreadable},  // 0xFFFFFFFF bytes announced: nothing allocated
        {"linux", "cutbody", 0, 1, NvrSearchEnd::Closed},
        {"linux", "rowthensilence", 3, 1, NvrSearchEnd::NoAnswer},
        {"linux", "rowthenclose", 3, 1, NvrSearchEnd::Closed},
        {"pc", "cutheader", 0, 0, NvrSearchEnd::Closed},
        {"pc", "cutbody", 0, 1, NvrSearchEnd::Closed},
        {"pc", "silence", 0, 0, NvrSearchEnd::NoAnswer},  // 3 s without a reply
        {"pc", "drip", 0, 1, NvrSearchEnd::NoAnswer},     // one byte in 20 ms never makes a reply in time
        {"pc", "rowthensilence", 1, 1, NvrSearchEnd::NoAnswer},
        {"pc", "rowthenclose", 1, 1, NvrSearchEnd::Closed},
    };
    SimulatedNvr pc("pc"), linuxForm("linux");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.mode);
        SimulatedNvr& nvr = std::string(c.form) == "linux" ? linuxForm : pc;
        nvr.setMode(c.mode);
        Listing listing;
        Search(nvr, listing, std::string(c.form) == "linux");
        EXPECT_EQ(listing.entries.size(), c.entries);
        EXPECT_EQ(listing.begins, c.begins);
        EXPECT_EQ(listing.end, c.end);
        EXPECT_EQ(listing.ends, 1);
        EXPECT_EQ(NvrSearch::EndTextCode(listing.end) != 0, c.end != NvrSearchEnd::Complete);
    }
}

TEST(NvrSearch, NamesThatFillTheirFieldsStopAtTheFieldEnd) {
    SimulatedNvr nvr("pc");
    nvr.setMode("unterminated");
    Listing listing;
    Search(nvr, listing, false);
    ASSERT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(listing.entries[0].displayName, QString(388, 'A'));  // 776 bytes, nothing of the next field
    EXPECT_EQ(listing.entries[0].fileName, QString(260, 'A'));
}

// The connection is made on the search thread: the caller learns of a refused one through the
// handler, and nothing else is told.
TEST(NvrSearch, RefusedStartsAreToldByTheThreadAndLeaveNoThread) {
    Listing listing;
    NvrSearch search(listing.handlers());
    // A port nobody listens on: the connect fails at once.
    SimulatedNvr nvr("pc");
    const unsigned short port = nvr.port();
    nvr.process.stop();
    ASSERT_EQ(search.StartNvrSearch("127.0.0.1", Day(19, 1), port, {}, false), NvrSearch::Started);
    ASSERT_TRUE(WaitFor([&] { return !search.IsRunning(); }));
    EXPECT_EQ(listing.refused, NvrSearch::ConnectFailed);
    EXPECT_EQ(NvrSearch::ErrorTextCode(NvrSearch::Result(listing.refused)), 10060);
    EXPECT_EQ(search.StartNvrSearch({}, Day(19, 1), port, {}, false), NvrSearch::Busy);
    EXPECT_EQ(listing.begins, 0);
    EXPECT_EQ(listing.ends, 0);

    SimulatedNvr mute("pc");
    mute.setMode("silence");
    ASSERT_EQ(search.StartNvrSearch("127.0.0.1", Day(19, 1), mute.port(), {}, false), NvrSearch::Started);
    EXPECT_EQ(search.StartNvrSearch("127.0.0.1", Day(19, 1), mute.port(), {}, false), NvrSearch::Busy);
    search.CancelNvrSearch();
    ASSERT_TRUE(WaitFor([&] { return !search.IsRunning(); }));
    EXPECT_EQ(mute.logged("commands"), (QJsonArray{99, 87}));
}

// The search's owner goes (its window closes) while the search still connects to a recorder that
// never accepts: it goes at once, and the search tells nothing more.
TEST(NvrSearch, GoesAtOnceWhileItsConnectWaits) {
    DeafPort deaf;
    ASSERT_TRUE(deaf.full());
    Listing listing;
    QElapsedTimer closing;
    {
        NvrSearch search(listing.handlers());
        ASSERT_EQ(search.StartNvrSearch("127.0.0.1", Day(19, 1), deaf.port(), {}, false), NvrSearch::Started);
        closing.start();
    }
    EXPECT_LT(closing.elapsed(), 100);
    EXPECT_EQ(listing.begins, 0);
    EXPECT_EQ(listing.refused, NvrSearch::Started);
}

TEST(NvrSearch, RowTexts) {
    TzScope zone("UTC");
    const auto text = [](int code) { return QStringLiteral("t%1").arg(code); };
    struct Case {
        std::uint32_t recordType, sourceKind;
        const char* column2;
    } cases[] = {
        {5, nvr::kPcNvr, "t10013(t10099)"},      {2, nvr::kLinuxNvr, "t10012(t10099)"},
        {19, nvr::kPcNvr, "t10014(t10099)"},     {5, nvr::kLocalFile, "t10013(t10100)"},
        {7, nvr::kPcNvr, ""},                    {7, nvr::kAccessDevice, "t10014(t10099)"},
    };
    for (const Case& c : cases) {
        RemoteFileEntry e;
        e.displayName = "front door";
        e.fileName = "ch01_10_00_00.h264";
        e.recordType = c.recordType;
        e.sourceKind = c.sourceKind;
        e.channel = 12;
        e.start = 1431943200;  // 2015-05-18 10:00:00 UTC
        e.end = e.start + 60;
        e.size = 3 * 1048576 + 524288;
        e.sourceCode = 100010;
        e.index = 4;
        EXPECT_EQ(FileListColumns(e, text),
                  (QStringList{"front door", "12", c.column2, "2015-05-18 10:00:00", "2015-05-18 10:01:00", "3.5 MB",
                               "ch01_10_00_00.h264", "100010", "4"}))
            << c.recordType << " " << c.sourceKind;
    }
}
