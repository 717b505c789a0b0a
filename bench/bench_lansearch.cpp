// The LAN search dialog under a burst of 1,000 replies, each from a distinct address, as a large
// network answers one search: from the first datagram sent to the 1,000th row listed. A second
// benchmark floods it with 10,000 addresses: the list stops at its bound, and the longest single
// pass of the event loop (what the operator feels as a frozen window) is reported beside the time. The
// baseline is a plain recvfrom loop receiving the same burst on a loopback socket: what the
// datagrams cost without recognising, queueing, listing and the configured-device lookup. Both
// run in turn in each round (the machine is shared); the installation has 50 configured devices.
// The reply layout comes from the simulated devices' encoder, so both read real device bytes.
#include "Style/CSortListCtrl.h"
#include "SimLanReply.h"
#include "bench_installation.h"
#include "config/TServerScanfDlg.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kReplies = 1000;
// Sent in chunks with a breath between, as replies from many hosts spread out; a chunk fits the
// default receive buffer, so neither receiver loses a datagram to the burst itself.
constexpr int kChunk = 32;

constexpr int kFloodReplies = 10000;

std::vector<QByteArray> BurstDatagrams(int count = kReplies) {
    std::vector<QByteArray> datagrams;
    SimLanAnswer answer;
    answer.devicePort = 8000;
    for (int i = 0; i < count; ++i) {
        answer.address = QStringLiteral("10.%1.%2.%3").arg(9 + i / 62500).arg(i / 250 % 250).arg(i % 250 + 1);
        datagrams.push_back(EncodeLanReply(answer));
    }
    return datagrams;
}

int LoopbackSocket(sockaddr_in& bound) {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The receive room the dialog's own sockets ask for, so the baseline loses no more to a burst.
    const int receiveBuffer = 1 << 20;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    bound = {};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof bound;
    ::bind(s, reinterpret_cast<sockaddr*>(&bound), sizeof bound);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length);
    return s;
}

// Sends the burst to 127.0.0.1:port from a thread of its own.
std::thread SendBurst(const std::vector<QByteArray>& datagrams, uint16_t port) {
    return std::thread([&datagrams, port] {
        sockaddr_in self{};
        const int s = LoopbackSocket(self);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (size_t i = 0; i < datagrams.size(); ++i) {
            if (i && i % kChunk == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::sendto(s, datagrams[i].constData(), size_t(datagrams[i].size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
        ::close(s);
    });
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs the burst into the dialog (on one local address, its requests going to a socket nobody
// reads) until `rows` replies are listed; seconds taken, or a negative value when rows are
// missing. *longestPass: the longest single pass of the event loop meanwhile, in seconds.
double DialogRound(TServerScanfDlg& dialog, const std::vector<QByteArray>& datagrams, int rows = kReplies,
                   double* longestPass = nullptr) {
    dialog.SearchButton()->click();  // empties the list
    const auto start = std::chrono::steady_clock::now();
    std::thread sender = SendBurst(datagrams, dialog.SocketPorts().at(0));
    double longest = 0;
    while (dialog.List()->topLevelItemCount() < rows && Seconds(start) < 30) {
        const auto pass = std::chrono::steady_clock::now();
        QApplication::processEvents();
        longest = std::max(longest, Seconds(pass));
    }
    const double seconds = Seconds(start);
    sender.join();
    if (longestPass) *longestPass = longest;
    return dialog.List()->topLevelItemCount() == rows ? seconds : -1;
}

// The same burst into a plain recvfrom loop until `count` datagrams arrived (the rest are read
// and dropped untimed); negative when datagrams were lost.
double RecvfromRound(int s, uint16_t port, const std::vector<QByteArray>& datagrams, int count = kReplies) {
    char buffer[1024];
    const auto start = std::chrono::steady_clock::now();
    std::thread sender = SendBurst(datagrams, port);
    int received = 0;
    pollfd p{s, POLLIN, 0};
    while (received < count && ::poll(&p, 1, 2000) > 0)
        if (::recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr) > 0) ++received;
    const double seconds = Seconds(start);
    sender.join();
    while (::poll(&p, 1, 100) > 0) ::recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr);
    return received == count ? seconds : -1;
}

// The dialog on one local address, its requests going to a socket nobody reads, and a plain
// loopback socket for the baseline.
struct SearchRig {
    SearchRig() : sinkSocket(LoopbackSocket(sink)), plainSocket(LoopbackSocket(plain)), dialog(nullptr, Setting(sink)) {
        dialog.show();
        QApplication::processEvents();
    }
    ~SearchRig() {
        dialog.StopSearch();
        ::close(sinkSocket);
        ::close(plainSocket);
    }
    static LanSearchSetting Setting(const sockaddr_in& sink) {
        LanSearchSetting setting;
        setting.destination = 0x7F000001u;
        setting.port = ntohs(sink.sin_port);
        setting.localAddresses = {0x7F000001u};
        return setting;
    }
    sockaddr_in sink{}, plain{};
    int sinkSocket, plainSocket;
    TServerScanfDlg dialog;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Paired rounds: each iteration runs the dialog, then the baseline, so both see the same load.
// The iteration time is the dialog's; the counters give both medians (ms) and their ratio.
void BM_BurstToRowsAgainstRecvfrom(benchmark::State& state) {
    const std::vector<QByteArray> datagrams = BurstDatagrams();
    SearchRig rig;
    TServerScanfDlg& dialog = rig.dialog;
    const int plainSocket = rig.plainSocket;
    const sockaddr_in plain = rig.plain;
    std::vector<double> dialogTimes, plainTimes;
    for (auto _ : state) {
        const double listed = DialogRound(dialog, datagrams);
        const double received = RecvfromRound(plainSocket, ntohs(plain.sin_port), datagrams);
        if (listed < 0 || received < 0) {
            state.SkipWithError(listed < 0 ? "not every reply was listed" : "datagrams were lost");
            break;
        }
        state.SetIterationTime(listed);
        dialogTimes.push_back(listed * 1000);
        plainTimes.push_back(received * 1000);
    }
    dialog.StopSearch();
    if (dialogTimes.empty()) return;
    state.counters["dialog_ms"] = Median(dialogTimes);
    state.counters["recvfrom_ms"] = Median(plainTimes);
    state.counters["ratio"] = Median(dialogTimes) / Median(plainTimes);
}

// 10,000 distinct addresses: the list fills to its bound and no more, the reply queues stay
// within theirs, and the event loop keeps turning. The baseline is the same flood into recvfrom,
// timed to as many datagrams as the list holds.
void BM_FloodOf10000AddressesAgainstRecvfrom(benchmark::State& state) {
    const std::vector<QByteArray> datagrams = BurstDatagrams(kFloodReplies);
    SearchRig rig;
    TServerScanfDlg& dialog = rig.dialog;
    const int plainSocket = rig.plainSocket;
    const sockaddr_in plain = rig.plain;
    std::vector<double> dialogTimes, plainTimes, passes;
    int mostQueued = 0;
    for (auto _ : state) {
        double longestPass = 0;
        const double listed = DialogRound(dialog, datagrams, TServerScanfDlg::kMaxRows, &longestPass);
        mostQueued = std::max(mostQueued, dialog.QueuedReplies());
        const double received =
            RecvfromRound(plainSocket, ntohs(plain.sin_port), datagrams, TServerScanfDlg::kMaxRows);
        if (listed < 0 || received < 0) {
            state.SkipWithError(listed < 0 ? "the list did not fill to its bound" : "datagrams were lost");
            break;
        }
        state.SetIterationTime(listed);
        dialogTimes.push_back(listed * 1000);
        plainTimes.push_back(received * 1000);
        passes.push_back(longestPass * 1000);
    }
    dialog.StopSearch();
    if (dialogTimes.empty()) return;
    state.counters["dialog_ms"] = Median(dialogTimes);
    state.counters["recvfrom_ms"] = Median(plainTimes);
    state.counters["ratio"] = Median(dialogTimes) / Median(plainTimes);
    state.counters["longest_event_pass_ms"] = Median(passes);
    state.counters["rows"] = dialog.List()->topLevelItemCount();
    state.counters["most_queued"] = mostQueued;
}

}  // namespace

BENCHMARK(BM_FloodOf10000AddressesAgainstRecvfrom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BurstToRowsAgainstRecvfrom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv) { return RunInstallationBenchmarks<QApplication>(argc, argv, 50, 1); }
