#include "platform/SingleInstance.h"

#include "platform/PrivateFile.h"
#include "platform/Trace.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QWidget>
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

bool SingleInstance::Claim() {
    if (m_server) return true;
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    // A lock left by a crashed instance is recognised by its dead process and taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        MakeFilePrivate(m_lockPath);
        m_lock = std::move(lock);
    } else if (lock->error() == QLockFile::LockFailedError) {
        askOtherInstanceToShow();
        return false;
    } else {
        // The lock cannot be written (a full disk, a folder that cannot be written) and no other
        // instance holds it: the start goes on and tells what is wrong with the folder.
        VTRACE("instance lock %s cannot be written (%d)", qUtf8Printable(m_lockPath), int(lock->error()));
    }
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
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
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
