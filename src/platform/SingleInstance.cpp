#include "platform/SingleInstance.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QWidget>
#include <unistd.h>

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr int kConnectWaitMs = 2000;

// A per-user folder: the runtime folder when there is one, else the temp folder with the user
// id in the name, so two users on one machine never meet.
QString instancePath(const QString& name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + '/' + name;
    return QDir::tempPath() + '/' + name + '-' + QString::number(getuid());
}

}  // namespace

QString SingleInstance::NameForProgramFolder(const QString& folder) {
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty()) path = QDir::cleanPath(QDir(folder).absolutePath());
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("VantrelInstance-") + QString::fromLatin1(digest);
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), m_socketName(instancePath(name)) {}

SingleInstance::~SingleInstance() { Release(); }

bool SingleInstance::Claim() {
    if (m_server) return true;
    auto lock = std::make_unique<QLockFile>(m_socketName + QStringLiteral(".lock"));
    // A lock left by a crashed instance is recognised by its dead process and taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        askOtherInstanceToShow();
        return false;
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_socketName);  // a socket file a crash left behind
    if (!server->listen(m_socketName)) {
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    m_lock = std::move(lock);
    m_server = server;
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
