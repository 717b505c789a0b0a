#include "platform/SingleInstance.h"

#include "platform/Trace.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QWidget>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr int kConnectWaitMs = 2000;

constexpr char kLockName[] = ".VantrelInstance.lock";
constexpr char kSocketName[] = ".VantrelInstance.socket";
// A local socket's path is limited to 108 bytes, its terminating zero included.
constexpr int kMaxSocketPath = 100;

QString CanonicalFolder(const QString& folder) {
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty()) path = QDir::cleanPath(QDir(folder).absolutePath());
    return path;
}

// The socket sits beside the lock when its path fits; otherwise in the temp folder, named by a
// digest of the folder and the user id. Only the request to come to the front travels on it: the
// lock alone decides which instance runs.
QString SocketPath(const QString& folder) {
    const QString beside = folder + '/' + kSocketName;
    if (QFile::encodeName(beside).size() <= kMaxSocketPath) return beside;
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir::tempPath() + QStringLiteral("/VantrelInstance-") + QString::fromLatin1(digest) + '-' +
           QString::number(getuid());
}

}  // namespace

QString SingleInstance::LockPathForProgramFolder(const QString& folder) {
    return CanonicalFolder(folder) + '/' + kLockName;
}

SingleInstance::SingleInstance(const QString& programFolder, QObject* parent)
    : QObject(parent), m_socketName(SocketPath(CanonicalFolder(programFolder))),
      m_lockPath(LockPathForProgramFolder(programFolder)) {}

SingleInstance::~SingleInstance() { Release(); }

namespace {

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The process id, for a person who looks at the file; no start reads it.
void WriteOwner(int fd) {
    const QByteArray owner = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, owner.constData(), size_t(owner.size()), 0) != owner.size())
        VTRACE("instance lock: the process id could not be written (%s)", std::strerror(errno));
}

}  // namespace

bool SingleInstance::Claim() {
    if (m_server) return true;
    m_lockError.clear();
    const QByteArray path = QFile::encodeName(m_lockPath);
    // Never through a link: the lock is the program folder's own file.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_lockError = SystemError(errno);
        VTRACE("instance lock %s cannot be made: %s", path.constData(), qUtf8Printable(m_lockError));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            askOtherInstanceToShow();
            return false;
        }
        m_lockError = SystemError(error);
        VTRACE("instance lock %s cannot be locked: %s", path.constData(), qUtf8Printable(m_lockError));
        return false;
    }
    m_lockFd = fd;
    // A file left by another user's umask, or by an earlier version, becomes the owner's alone.
    ::fchmod(fd, 0600);
    WriteOwner(fd);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_socketName);  // a socket file a crash left behind
    // Without the socket a later start cannot bring this one to the front, but it still ends.
    if (!m_server->listen(m_socketName)) VTRACE("instance socket %s: %s", qUtf8Printable(m_socketName),
                                                qUtf8Printable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::Release() {
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    // Closing drops the lock; the file stays, for removing it would race a start that opened it.
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

void SingleInstance::askOtherInstanceToShow() {
    // The other instance may still be starting and not listen yet; it runs either way, so
    // this instance ends whether or not the request arrives.
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(kConnectWaitMs)) return;
    socket.write(kShowRequest);
    socket.waitForBytesWritten(kConnectWaitMs);
    socket.disconnectFromServer();
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        readRequest(socket);  // the request may have arrived with the connection
    }
}

void SingleInstance::readRequest(QLocalSocket* socket) {
    // Only the one request is understood; anything else is dropped.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > 64) socket->abort();
        return;
    }
    if (socket->readLine(64) != kShowRequest) return;
    if (m_window) {
        m_window->showMaximized();
        m_window->raise();
        m_window->activateWindow();
    }
    emit showRequested();
}
