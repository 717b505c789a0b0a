#pragma once
// One running program per user and program folder. The first instance holds a lock file and
// listens on a local socket named after its program folder; a second instance of that folder
// finds the lock held, asks the first to come to the front maximised and then ends. A second
// installation in a folder of its own runs beside it.
#include <QtCore/QLockFile>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QWidget;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The program passes NameForProgramFolder(); tests pass their own.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);

    // "VantrelInstance-" and a digest of the folder's canonical path: every spelling of one
    // folder (a trailing slash, a link to it) gives one name, two folders two names.
    static QString NameForProgramFolder(const QString& folder);
    ~SingleInstance() override;

    // True when this process is now the one instance. When another instance holds the name it
    // is asked to show its window and the result is false: the caller ends.
    bool Claim();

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
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QPointer<QWidget> m_window;
};
