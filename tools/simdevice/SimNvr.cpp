/*
 * Serves made-up recordings over TCP. One thread accepts, and each connection gets a thread of its
 * own that answers requests and, while no request waits, sends the next picture of a running
 * stream. The open file, position and fault belong to the connection and need no lock; the log,
 * the names and the connection list are shared under m_mutex, and the pictures are only read once
 * the constructor has loaded them. A client must open a file before it can start a stream or
 * download. Stop wakes the blocked threads by shutting their sockets down, then joins them.
 */
#include "SimNvr.h"

#include "sdk/brevon/NvrProtocol.h"
#include "sdk/brevon/NvrStreamSocket.h"
#include "sdk/brevon/NvrWireTime.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace nvr;

namespace {

constexpr int kFps = 25;
constexpr int kFileSeconds = 60;
// 25 pictures times 60 seconds: 1500 pictures in a file.
constexpr int kPicturesPerFile = kFps * kFileSeconds;
// Indexed by SimFile::index together with kFileTypes; the loops over files count to 3, so the two
// tables and those loops must change together.
constexpr int kFileHours[] = {10, 11, 12};
// Files 0 and 2 are normal recordings, file 1 an alarm recording.
constexpr std::uint32_t kFileTypes[] = {5, 2, 5};

// Read in both directions, by ParseNvrFault and NvrFaultName: a fault left out here could not be
// chosen by name and would be reported as an empty one.
const struct { const char* name; NvrFault fault; } kFaults[] = {
    {"none", NvrFault::None},           {"silence", NvrFault::Silence},     {"drip", NvrFault::Drip},
    {"cutheader", NvrFault::CutHeader}, {"cutbody", NvrFault::CutBody},     {"unterminated", NvrFault::Unterminated},
    {"hugebatch", NvrFault::HugeBatch}, {"batch70", NvrFault::Batch70},     {"frame4m", NvrFault::Frame4M},
    {"frame512k", NvrFault::Frame512K}, {"open64", NvrFault::Open64},       {"late4709", NvrFault::Late4709},
    {"early5477", NvrFault::Early5477}, {"close97", NvrFault::Close97},     {"close98", NvrFault::Close98},
    {"muteafteropen", NvrFault::MuteAfterOpen}, {"rowthensilence", NvrFault::RowThenSilence},
    {"rowthenclose", NvrFault::RowThenClose},
};

// A recording of the simulated NVR: channel, which of the day's three files.
struct SimFile {
    int channel = 0;
    int index = 0;
    // names: the PC names of the three files, the same on every channel, when set by hand.
    QString pcName(const QStringList& names) const {
        // Names set by hand do not tell channels apart, so FileByName finds such a name on channel
        // 1.
        if (names.size() == 3) return names[index];
        // Channel 2, index 1 gives ch02_11_00_00.h264.
        return QString::asprintf("ch%02d_%02d_00_00.h264", channel, kFileHours[index]);
    }
};

std::optional<SimFile> FileByName(const QString& name, int channels, const QStringList& names) {
    for (int channel = 1; channel <= channels; ++channel)
        for (int index = 0; index < 3; ++index) {
            const SimFile file{channel, index};
            const QString stem = file.pcName(names).section('.', 0, 0);
            // PC names, Linux names ("channel_index_0_hour.h264") and the download's stems.
            const QString linuxStem = QString::asprintf("%d_%d_0_%d", channel, index, kFileHours[index]);
            // Only the part before the first dot counts, so "1_0_0_10.h264" and "1_0_0_10" both
            // find the 10:00 file of channel 1.
            const QString asked = name.section('.', 0, 0);
            if (asked == stem || asked == linuxStem) return file;
        }
    return std::nullopt;
}

}  // namespace

// Leaves fault untouched when the name is unknown; the match is case-sensitive.
bool ParseNvrFault(const QString& name, NvrFault& fault) {
    for (const auto& f : kFaults)
        if (name == QLatin1String(f.name)) {
            fault = f.fault;
            return true;
        }
    return false;
}

QString NvrFaultName(NvrFault fault) {
    for (const auto& f : kFaults)
        if (f.fault == fault) return QLatin1String(f.name);
    return {};
}

// Splits the raw stream at its 00 00 01 start codes and gathers the units into pictures. The
// result is never empty, which frame and pictureMessages rely on when they take a picture number
// modulo its size.
std::vector<std::vector<QByteArray>> SimNvr::LoadPictures(const QString& rawH264) {
    std::vector<std::vector<QByteArray>> pictures;
    QFile file(rawH264);
    if (!rawH264.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        std::vector<QByteArray> picture;
        // A picture ends with its slice (unit types 1 and 5); parameter sets go with the next one.
        int at = data.indexOf(QByteArray("\0\0\1", 3));
        while (at >= 0) {
            const int begin = at + 3;
            int next = data.indexOf(QByteArray("\0\0\1", 3), begin);
            // Zeros before the next start code are not part of the unit: a four-byte code 00 00 00
            // 01 is found at its second byte and leaves its first zero here.
            int end = next < 0 ? data.size() : next;
            while (end > begin && data.at(end - 1) == '\0') --end;
            const QByteArray unit = data.mid(begin, end - begin);
            if (!unit.isEmpty()) {
                picture.push_back(unit);
                // The low five bits hold the unit type: 0x65 gives 5, 0x41 gives 1, 0x67 gives 7.
                const int type = unit.at(0) & 0x1F;
                // The exchange hands the gathered units over and leaves an empty list for the next
                // picture. Units after the last slice never reach the result.
                if (type == 1 || type == 5) pictures.push_back(std::exchange(picture, {}));
            }
            at = next;
        }
    }
    // Reached without a source, but also when the file does not open or holds no slice.
    if (pictures.empty()) {
        // Made-up units: a parameter set and a key slice each second, plain slices between.
        for (int i = 0; i < kFps; ++i) {
            std::vector<QByteArray> picture;
            if (i == 0) picture.push_back(QByteArray("\x67\x42\x00\x1e", 4));
            picture.push_back((i == 0 ? QByteArray("\x65", 1) : QByteArray("\x41", 1)) + QByteArray(200 + i, char(i)));
            pictures.push_back(picture);
        }
    }
    return pictures;
}

SimNvr::SimNvr(bool linuxForm, int channels, const QString& unitSource)
    : m_linux(linuxForm), m_channels(channels), m_pictures(LoadPictures(unitSource)) {}

SimNvr::~SimNvr() { Stop(); }

// With port 0 the system picks a free port; getsockname reads back the real one for Port(). After
// a failure m_listener is -1 again, so Stop has nothing to do.
bool SimNvr::Start(int port, QString& error, const QString& host) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t size = sizeof address;
    // An address that does not read must not become 0.0.0.0, every interface.
    if (inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1 ||
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        error = QStringLiteral("record port %1:%2 not free").arg(host).arg(port);
        ::close(m_listener);
        m_listener = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    // Started last, because acceptLoop uses the listener at once.
    m_acceptThread = std::thread(&SimNvr::acceptLoop, this);
    return true;
}

void SimNvr::Stop() {
    // Never started or already stopped: the destructor may follow an explicit Stop.
    if (m_listener < 0) return;
    // Set before the shutdown, so that the accept call it wakes finds the flag and the loop ends.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    // From here on no connection can be added, and the list can be walked without the lock below.
    m_acceptThread.join();
    {
        std::lock_guard lock(m_mutex);
        for (auto& [fd, thread] : m_connections) ::shutdown(fd, SHUT_RDWR);
    }
    // Joined without the lock: a connection thread takes m_mutex in log and names, and would wait
    // for ever if it were held here.
    for (auto& [fd, thread] : m_connections) {
        // The descriptor is closed only after its thread has ended. Closed earlier, its number
        // could be given to another socket while serve still uses it.
        thread.join();
        ::close(fd);
    }
    m_connections.clear();
    ::close(m_listener);
    m_listener = -1;
}

void SimNvr::acceptLoop() {
    while (!m_stopping) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that gave up concerns only this attempt; other
            // errors end the loop.
            if (m_stopping || (errno != EINTR && errno != ECONNABORTED)) return;
            continue;
        }
        std::lock_guard lock(m_mutex);
        // The entry keeps thread and descriptor until Stop, even when serve has long returned.
        m_connections.emplace_back(fd, std::thread(&SimNvr::serve, this, fd));
    }
}

// Both logs are kept as comma-separated numbers, ready for Control to put between brackets. A
// negative value means there is no seek position to note.
void SimNvr::log(std::uint32_t command, qint64 value) {
    std::lock_guard lock(m_mutex);
    if (!m_commands.isEmpty()) m_commands += ',';
    m_commands += QByteArray::number(command);
    if (value >= 0) {
        if (!m_seeks.isEmpty()) m_seeks += ',';
        m_seeks += QByteArray::number(value);
    }
}

bool SimNvr::Control(const QByteArray& query, QByteArray& json) {
    const QUrlQuery items(QString::fromLatin1(query));
    if (items.hasQueryItem(QStringLiteral("mode"))) {
        NvrFault fault;
        if (!ParseNvrFault(items.queryItemValue(QStringLiteral("mode")), fault)) return false;
        // Reaches only connections made from now on, since serve copies the fault when a
        // connection begins. New names, in contrast, count from the next search or open on any
        // connection.
        m_fault = fault;
    }
    std::lock_guard lock(m_mutex);
    if (items.hasQueryItem(QStringLiteral("names"))) {
        const QStringList names = items.queryItemValue(QStringLiteral("names"), QUrl::FullyDecoded).split('|');
        if (names.size() != 3) return false;
        m_names = names;
    }
    json = "{\"port\":" + QByteArray::number(m_port) + ",\"form\":\"" + (m_linux ? "linux" : "pc") +
           "\",\"mode\":\"" + NvrFaultName(m_fault).toLatin1() + "\",\"commands\":[" + m_commands + "],\"seeks\":[" +
           m_seeks + "]}";
    // Cleared after the JSON is built, so the answer still shows the entries it removes.
    if (items.queryItemValue(QStringLiteral("clear")) == QLatin1String("1")) m_commands.clear(), m_seeks.clear();
    return true;
}

// One connection: requests in, answers out, a stream between requests.
struct SimNvr::Connection {
    SimNvr& nvr;
    int fd;
    // The connection's own copy; stopsAfterRow may turn it into Silence without touching other
    // connections.
    NvrFault fault;
    // Empty until an open request names a known file, and again after a stop request.
    std::optional<SimFile> file;
    int position = 0;  // next picture, from 0
    bool streaming = false;

    // Sends one answer, bent by the fault. False travels up through handle or streamStep to serve,
    // which then ends the connection. MSG_NOSIGNAL makes a vanished client a failed send instead
    // of a signal that would end the process.
    bool write(const QByteArray& bytes) {
        if (fault == NvrFault::Drip) {
            for (char byte : bytes) {
                // The flag is checked at each byte because a long answer takes its time, 20
                // seconds for 1000 bytes, and Stop would have to wait for all of it.
                if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1 || nvr.m_stopping) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return true;
        }
        if (fault == NvrFault::CutHeader) {
            ::send(fd, bytes.constData(), std::min<int>(4, bytes.size()), MSG_NOSIGNAL);
            return false;
        }
        // A message without a body has nothing to cut and goes out whole; of a 100-byte body, 50
        // bytes are sent.
        if (fault == NvrFault::CutBody && bytes.size() > kHeaderSize) {
            ::send(fd, bytes.constData(), kHeaderSize + (bytes.size() - kHeaderSize) / 2, MSG_NOSIGNAL);
            return false;
        }
        return ::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size();
    }
    bool message(std::uint32_t command, const QByteArray& body = {}) { return write(EncodeMessage(command, body)); }

    QByteArray frame(int picture, const QByteArray& unit) const {
        // The Linux form counts whole seconds, the PC form milliseconds: picture 30 has time 1 or
        // 1200.
        const std::int32_t time = nvr.m_linux ? picture / kFps : picture * 1000 / kFps;
        // A file is longer than the list of pictures may be, so the list is played round.
        const auto& units = nvr.m_pictures[picture % nvr.m_pictures.size()];
        // The picture's first unit decides for all its units, so a slice sent behind its parameter
        // set is marked as key along with it.
        const bool key = (units.front().at(0) & 0x1F) != 1;
        return EncodeMessage(kFrame, EncodeFrameHeader({1, std::uint32_t(unit.size()), key ? 1u : 0u,
                                                        std::uint32_t(picture + 1), time}) + unit);
    }
    // Each unit travels in a message of its own; the units of one picture share its number and
    // time.
    QByteArray pictureMessages(int picture) const {
        QByteArray out;
        for (const QByteArray& unit : nvr.m_pictures[picture % nvr.m_pictures.size()]) out += frame(picture, unit);
        return out;
    }
    // Adds up whole messages, headers included, because download counts its sent bytes the same
    // way. It encodes all 1500 pictures on every call.
    std::uint32_t downloadSize() const {
        std::uint64_t size = 0;
        for (int p = 0; p < kPicturesPerFile; ++p) size += pictureMessages(p).size();
        return static_cast<std::uint32_t>(size);
    }

    // After a search's first rows: whether the answer stops there. A silent one stays connected
    // and answers nothing more.
    bool stopsAfterRow() {
        // As Silence the fault makes handle ignore all later requests, while the connection stays
        // up.
        if (fault == NvrFault::RowThenSilence) fault = NvrFault::Silence;
        return fault == NvrFault::Silence || fault == NvrFault::RowThenClose;
    }

    // Both forms share the day, channel and type filter. The PC form sends a message per file as
    // it finds it; the Linux form gathers its records and sends them in one batch after the loop.
    bool search(const QByteArray& body, bool linuxSearch) {
        QDate day;
        std::uint32_t channel = 0, type = 19;
        if (linuxSearch) {
            const auto request = DecodeLinuxSearchRequest(AsBytes(body));
            if (!request) return false;
            const SYSTEMTIME t = FieldsOfWireTime(request->dayStart);
            day = QDate(t.wYear, t.wMonth, t.wDay);
            channel = request->channel;
            type = request->recordType;
        } else {
            const auto request = DecodeSearchRequest(AsBytes(body));
            if (!request) return false;
            day = QDate::fromString(request->day, QStringLiteral("yyyy_MM_dd"));
            channel = request->channel;
            type = request->recordType;
        }
        QByteArray batch;
        // An invalid day or a channel outside 1 to m_channels lists nothing, but the search still
        // gets its end message.
        for (int index = 0; index < 3 && day.isValid() && channel >= 1 && int(channel) <= nvr.m_channels; ++index) {
            // 19 lets every type through; 2 leaves only the 11:00 file, 5 the other two.
            if (type != 19 && type != kFileTypes[index]) continue;
            const SimFile f{int(channel), index};
            if (linuxSearch) {
                SYSTEMTIME t;
                t.wYear = day.year(), t.wMonth = day.month(), t.wDay = day.day(), t.wHour = kFileHours[index];
                const std::uint32_t start = WireTimeOfFields(t);
                batch += EncodeLinuxFileRecord({std::uint16_t(channel), std::uint16_t(index), std::uint16_t(kFileTypes[index]),
                                                start, start + kFileSeconds, 0, std::uint32_t(kFileHours[index]), 0,
                                                downloadSize()});
            } else {
                RemoteFileEntry entry;
                const QString name = f.pcName(nvr.names());
                entry.displayName = name.section('.', 0, 0);
                entry.fileName = name;
                entry.recordType = kFileTypes[index];
                entry.sourceKind = 0;  // the client lists it as a PC NVR file whatever we write
                entry.channel = channel;
                // The hour is taken in this machine's local time zone.
                entry.start = QDateTime(day, QTime(kFileHours[index], 0)).toSecsSinceEpoch();
                entry.end = entry.start + kFileSeconds;
                entry.size = downloadSize();
                QByteArray bytes = EncodeFileEntry(entry);
                if (fault == NvrFault::Unterminated) {
                    // Overwrites the names with 16-bit 'A' characters, low byte first, so that no
                    // zero character ends them.
                    for (int i = 0; i < 1296; i += 2) bytes[i] = 'A', bytes[i + 1] = 0;
                }
                if (!message(kPcSearchFound, bytes)) return false;
                // RowThenSilence has become Silence by now and gives true, which keeps the
                // connection; RowThenClose gives false.
                if (stopsAfterRow()) return fault != NvrFault::RowThenClose;
            }
        }
        if (linuxSearch) {
            if (fault == NvrFault::HugeBatch) {
                // The header is written by hand to announce ff ff ff ff as the length, with only
                // the real batch behind it.
                write(QByteArray::fromHex("ffffffff66000100") + batch);
                return false;
            }
            // Two records take 64 bytes, so 6 more make 70. A search that matches a single file
            // gives 32 + 6 = 38 instead.
            if (fault == NvrFault::Batch70) batch = batch.left(64) + QByteArray(6, '\x7f');
            if (!message(kLinuxSearchBatch, {}) || !message(kLinuxSearchBatch, batch)) return false;  // an empty batch first
            if (stopsAfterRow()) return fault != NvrFault::RowThenClose;
            return message(kLinuxSearchEnd);
        }
        return message(kPcSearchEnd);
    }

    bool open(const QByteArray& body) {
        // Any open request ends the running stream, even one for an unknown name.
        streaming = false;
        // The second byte tells 16-bit names from 8-bit ones: "ch" begins with 63 00 in the first
        // case and 63 68 in the second.
        const bool wide = body.size() >= 2 && body.at(1) == '\0';
        file = FileByName(DecodeOpenName(AsBytes(body), wide), nvr.m_channels, nvr.names());
        position = 0;
        if (fault == NvrFault::Open64) return message(kOpenAnswer, QByteArray(64, '\0'));
        // An open answer without a body says the file is unknown; the connection goes on.
        if (!file) return message(kOpenAnswer);
        // The last position is in seconds for the Linux form, 59, and in pictures for the PC form,
        // 1500.
        const std::uint32_t last = nvr.m_linux ? kFileSeconds - 1 : kPicturesPerFile;
        return message(kOpenAnswer, EncodeFileInfo({0, downloadSize(), 0x10, 0x20, kFps * 1000, 0x30, 320, 240, last}));
    }

    // Sends the whole file in one go and reads no requests meanwhile. No end message follows and
    // the connection stays open; the size in the open answer is the total that an undisturbed
    // download sends.
    bool download() {
        if (!file) return false;
        const std::uint32_t size = downloadSize();
        // 101 stands for no early close.
        const int stopPercent = fault == NvrFault::Close97 ? 97 : fault == NvrFault::Close98 ? 98 : 101;
        std::uint64_t sent = 0;
        for (int p = 0; p < kPicturesPerFile && !nvr.m_stopping; ++p) {
            QByteArray bytes = pictureMessages(p);
            if (fault == NvrFault::Frame512K && p == 1)
                bytes = EncodeMessage(kFrame, EncodeFrameHeader({1, 512001, 0, 2, 40}) + QByteArray(512001, 'x'));
            if (DownloadPercent(sent, size) >= stopPercent) return false;
            if (!write(bytes)) return false;
            sent += bytes.size();
        }
        return true;
    }

    // Sends one picture per call, so that serve can look for a request between two pictures.
    bool streamStep() {
        if (position >= kPicturesPerFile) {
            streaming = false;
            return message(kStreamEnd);
        }
        if (fault == NvrFault::Frame4M && position == 1) {
            streaming = false;
            // The frame header announces one byte more than kMaxStreamFrame, but only 1024 bytes
            // follow it.
            return write(EncodeMessage(kFrame, EncodeFrameHeader({1, kMaxStreamFrame + 1, 0, 2, 40})) + QByteArray(1024, 'x'));
        }
        return write(pictureMessages(position++));
    }

    bool handle(const MsgHeader& header) {
        // Checked before the body is allocated, since the length comes from the client.
        if (header.length > 64 * 1024) return false;
        QByteArray body(int(header.length), '\0');
        if (header.length && ReceiveExactly(fd, header.length, body.data()) != int(header.length)) return false;
        // A seek with too short a body is logged without a position and then ends the connection
        // in the switch.
        const bool seek = header.command == kSeek && body.size() >= kSeekBodySize;
        // Logged before the faults are looked at, so the log also shows requests that get no
        // answer.
        nvr.log(header.command, seek ? qint64(*DecodeSeekBody(AsBytes(body))) : -1);
        if (fault == NvrFault::Silence) return true;
        if (fault == NvrFault::MuteAfterOpen && header.command != kOpenFile) return true;
        switch (header.command) {
        case kPcSearch: return search(body, false);
        case kLinuxSearch: return search(body, true);
        case kOpenFile: return open(body);
        case kStartSending:
            if (fault == NvrFault::Early5477) return message(kStreamEnd);
            // Starting is not answered by a message: the pictures simply begin at the current
            // position. Without an open file nothing is sent.
            streaming = file.has_value();
            return true;
        case kSeek: {
            if (!seek) return false;
            const int old = position;
            // Second 30 becomes picture 750. A target past the end becomes 1500, where the next
            // stream step sends the end message.
            position = std::min<int>(int(*DecodeSeekBody(AsBytes(body))) * kFps, kPicturesPerFile);
            // A seek halts the stream; the client has to send a new start to go on from the new
            // position.
            streaming = false;
            // Up to three pictures of the old position go out ahead of the answer, as if they had
            // still been on their way.
            if (fault == NvrFault::Late4709)
                for (int p = old; p < old + 3 && p < kPicturesPerFile; ++p)
                    if (!write(pictureMessages(p))) return false;
            return message(kSeekDone);
        }
        case kStopSending:
            streaming = false;
            // The file is forgotten, so another open must come before the next start.
            file.reset();
            return true;
        case kDownload: return download();
        default: return true;
        }
    }
};

void SimNvr::serve(int fd) {
    Connection connection{*this, fd, fault()};
    while (!m_stopping) {
        pollfd p{fd, POLLIN, 0};
        // A stream runs at four times real speed, as a recorder reading its disk would: a seek then
        // finds the old position still ahead of the client, not the whole file already sent.
        const int ready = ::poll(&p, 1, connection.streaming ? 10 : 200);
        // The timeout is the stream's clock: a picture each 10 ms instead of the 40 ms that 25 a
        // second would take. A waiting request goes before the next picture. Without a stream the
        // 200 ms limit how long the loop goes without looking at m_stopping.
        if (ready == 0) {
            if (connection.streaming && !connection.streamStep()) break;
            continue;
        }
        std::uint8_t raw[kHeaderSize];
        if (ready < 0 || ReceiveExactly(fd, kHeaderSize, raw) != kHeaderSize) break;
        if (!connection.handle(*DecodeHeader(raw))) break;
    }
    ::shutdown(fd, SHUT_RDWR);
}
