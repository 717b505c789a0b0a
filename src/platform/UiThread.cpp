#include "platform/UiThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <mutex>

namespace {

// The application object workers post to; null before it is made and from the moment its end
// began. A worker that outlives the run (one the thread reaper still waits for at exit) would
// otherwise find the object, and post to it while the UI thread destroys it. The post and the
// end exclude each other under the lock, so a post reaches a whole object or none at all.
std::mutex g_lock;
QCoreApplication* g_application = nullptr;

void CloseToWorkers() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_application = nullptr;
}

// Runs on the UI thread as an application object is made. Its destructor calls the post routine
// first, while the object is still whole.
void OpenToWorkers() {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_application = QCoreApplication::instance();
    }
    qAddPostRoutine(CloseToWorkers);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(OpenToWorkers)

bool PostToUiThread(std::function<void()> call) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_application) return false;
    QMetaObject::invokeMethod(g_application, std::move(call), Qt::QueuedConnection);
    return true;
}
