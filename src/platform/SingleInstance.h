#pragma once
// One running program per program folder. The first instance holds an flock on a lock file inside
// the program folder itself, readable and writable by its owner alone: every start of that folder
// meets the same lock whatever its environment (a desktop session and a shell differ in
// XDG_RUNTIME_DIR), and a user who cannot write the folder cannot forge it. The lock is the running
// process's, held by the kernel and dropped when the process ends however it ends; what the file
// holds is never read, so the empty or foreign file a power cut leaves is simply taken over. The
// first instance also listens on a local socket; a second instance finds the lock held, asks the
// first to come to the front maximised and then ends. A second installation in a folder of its own
// runs beside it.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QLocalServer;
class QLocalSocket;
class QWidget;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Every spelling of one folder (a trailing slash, a link to it) is one instance.
    explicit SingleInstance(const QString& programFolder, QObject* parent = nullptr);

    // The lock file of the folder's instance.
    static QString LockPathForProgramFolder(const QString& folder);
    ~SingleInstance() override;

    // True when this process is now the one instance. When another instance holds the lock it
    // is asked to show its window and the result is false: the caller ends. When the lock file
    // cannot be made or locked at all (no room or inodes, a folder that cannot be written) the
    // result is false too, with LockError() saying why: without the lock a second copy could run
    // on the same database and record into the same folders.
    bool Claim();
    // Why the last Claim could not make the lock; empty when another instance holds it.
    const QString& LockError() const { return m_lockError; }

    // Frees the name, e.g. before a restart starts the new process.
    void Release();

    bool IsClaimed() const { return m_server != nullptr; }

    // The window a later instance brings to the front maximised.
    void SetWindow(QWidget* window) { m_window = window; }

signals:
    // A later instance asked this one to come to the front.
    void showRequested();

private:
    void onNewConnection();
    void readRequest(QLocalSocket* socket);
    void askOtherInstanceToShow();

    QString m_socketName;
    QString m_lockPath;
    QString m_lockError;
    int m_lockFd = -1;  // holds the flock while this instance runs
    QLocalServer* m_server = nullptr;
    QPointer<QWidget> m_window;
};
