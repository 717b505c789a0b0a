// The LAN search dialog under a burst of 1,000 replies, each from a distinct address, as a large
// network answers one search: from the first datagram sent to the 1,000th row listed. The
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

std::vector<QByteArray> BurstDatagrams() {
    std::vector<QByteArray> datagrams;
    SimLanAnswer answer;
    answer.devicePort = 8000;
    for (int i = 0; i < kReplies; ++i) {
        answer.address = QStringLiteral("10.9.%1.%2").arg(i / 250).arg(i % 250 + 1);
        datagrams.push_back(EncodeLanReply(answer));
    }
    return datagrams;
}

int LoopbackSocket(sockaddr_in& bound) {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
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
// reads) until every reply is listed; seconds taken, or a negative value when rows are missing.
double DialogRound(TServerScanfDlg& dialog, const std::vector<QByteArray>& datagrams) {
    dialog.SearchButton()->click();  // empties the list
    const auto start = std::chrono::steady_clock::now();
    std::thread sender = SendBurst(datagrams, dialog.SocketPorts().at(0));
    while (dialog.List()->topLevelItemCount() < kReplies && Seconds(start) < 30) QApplication::processEvents();
    const double seconds = Seconds(start);
    sender.join();
    return dialog.List()->topLevelItemCount() == kReplies ? seconds : -1;
}

// The same burst into a plain recvfrom loop; negative when datagrams were lost.
double RecvfromRound(int s, uint16_t port, const std::vector<QByteArray>& datagrams) {
    char buffer[1024];
    const auto start = std::chrono::steady_clock::now();
    std::thread sender = SendBurst(datagrams, port);
    int received = 0;
    pollfd p{s, POLLIN, 0};
    while (received < kReplies && ::poll(&p, 1, 2000) > 0)
        if (::recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr) > 0) ++received;
    const double seconds = Seconds(start);
    sender.join();
    return received == kReplies ? seconds : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Paired rounds: each iteration runs the dialog, then the baseline, so both see the same load.
// The iteration time is the dialog's; the counters give both medians (ms) and their ratio.
void BM_BurstToRowsAgainstRecvfrom(benchmark::State& state) {
    const std::vector<QByteArray> datagrams = BurstDatagrams();
    sockaddr_in sink{}, plain{};
    const int sinkSocket = LoopbackSocket(sink);
    const int plainSocket = LoopbackSocket(plain);
    LanSearchSetting setting;
    setting.destination = 0x7F000001u;
    setting.port = ntohs(sink.sin_port);
    setting.localAddresses = {0x7F000001u};
    TServerScanfDlg dialog(nullptr, setting);
    dialog.show();
    QApplication::processEvents();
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
    ::close(sinkSocket);
    ::close(plainSocket);
    if (dialogTimes.empty()) return;
    state.counters["dialog_ms"] = Median(dialogTimes);
    state.counters["recvfrom_ms"] = Median(plainTimes);
    state.counters["ratio"] = Median(dialogTimes) / Median(plainTimes);
}

}  // namespace

BENCHMARK(BM_BurstToRowsAgainstRecvfrom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv) { return RunInstallationBenchmarks<QApplication>(argc, argv, 50, 1); }
