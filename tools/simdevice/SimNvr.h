#pragma once
// The simulated NVR's record server: the record protocol in the PC NVR or the Linux NVR form on
// its own loopback port (recport=, nvr=pc|linux). Every channel holds, on any day asked, three
// one-minute recordings at 10:00, 11:00 and 12:00 of 25 pictures a second. Their pictures are the
// units of the raw H.264 file given by recsource= (played round), or made-up units when none is.
// Controls under /sim/nvr: the log of commands and seek positions, ?mode= one of the faults
// below, which tests use to see the client's limits, and ?names=a.h264|b.h264|c.h264, the PC
// names of the three files of every channel (names a recorder may give that a file system may not
// take as they are).
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <atomic>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

enum class NvrFault {
    None,
    Silence,        // reads every request and answers nothing
    Drip,           // answers one byte at a time, 20 ms apart
    CutHeader,      // answers half a header and closes
    CutBody,        // answers a header and half its body and closes
    Unterminated,   // search replies whose names fill their fields without terminator
    HugeBatch,      // a Linux batch that announces 0xFFFFFFFF bytes
    Batch70,        // a Linux batch of 70 bytes: two records and 6 more
    Frame4M,        // a frame longer than 4 MB
    Frame512K,      // a frame of 512001 bytes
    Open64,         // an open answer of 64 bytes
    Late4709,       // after a seek, frames of the old position before 4709
    Early5477,      // ends a stream right after its start
    Close97,        // a download closes at 97 % of its size
    Close98,        // ... at 98 %
    MuteAfterOpen,  // answers the open request, then nothing more
    RowThenSilence,  // a search lists its first row (Linux: its batch), then says nothing more
    RowThenClose,    // ... then closes the connection
};
bool ParseNvrFault(const QString& name, NvrFault& fault);
QString NvrFaultName(NvrFault fault);

class SimNvr {
public:
    SimNvr(bool linuxForm, int channels, const QString& unitSource);
    ~SimNvr();
    SimNvr(const SimNvr&) = delete;
    SimNvr& operator=(const SimNvr&) = delete;

    bool Start(int port, QString& error, const QString& host = QStringLiteral("127.0.0.1"));  // host: dotted IPv4
    void Stop();
    int Port() const { return m_port; }

    // GET /sim/nvr[?clear=1][&mode=NAME][&names=A|B|C]: answers JSON, or false for an unknown mode
    // or not three names.
    bool Control(const QByteArray& query, QByteArray& json);

    // One second of the made-up or loaded pictures, each a list of units without start code.
    static std::vector<std::vector<QByteArray>> LoadPictures(const QString& rawH264);

private:
    struct Connection;
    void acceptLoop();
    void serve(int fd);
    void log(std::uint32_t command, qint64 value = -1);
    NvrFault fault() const { return m_fault.load(); }
    QStringList names() {
        std::lock_guard lock(m_mutex);
        return m_names;
    }

    bool m_linux;
    int m_channels;
    std::vector<std::vector<QByteArray>> m_pictures;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<NvrFault> m_fault{NvrFault::None};
    std::thread m_acceptThread;
    std::mutex m_mutex;  // guards the log and the connections
    QByteArray m_commands;  // JSON array items
    QByteArray m_seeks;
    std::list<std::pair<int, std::thread>> m_connections;
    QStringList m_names;  // empty: the names the form gives
};
