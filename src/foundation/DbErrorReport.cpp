/*
 * Each report takes one of three ways: queued while its thread holds reports back, only traced off
 * the UI thread or during shutdown, or handed to the installed handler or message box. Hold depth
 * and queue belong to each thread, while the handler and the trace-only flag are shared by all.
 */
#include "foundation/DbErrorReport.h"

#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/Trace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <atomic>
#include <mutex>
#include <utility>

namespace {

std::mutex g_handlerMutex;
DbErrorHandler g_handler;
std::atomic<bool> g_tracedOnly{false};
thread_local int t_holdDepth = 0;
thread_local QStringList t_heldReports;

void TraceDatabaseError(const QString& message) {
    VTRACE("database error: %s", message.toUtf8().constData());
}

constexpr int kDatabaseErrorCaption = 10122;

// One box at a time: a timer that fails while the operator reads the first one (a log purge on a
// database that cannot be written) would stack a box over it on every tick.
void ShowDatabaseError(const QString& message) {
    // Needs no lock, since this function is reached only on the UI thread. The message is traced
    // before the check, so one that gets no box still leaves a trace.
    static bool showing = false;
    TraceDatabaseError(message);
    if (showing) return;
    showing = true;
    MyMessageBox(message, GetLangText(kDatabaseErrorCaption), MB_OK).DoModal();
    showing = false;
}

bool OnUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

void ReportDatabaseError(const QString& message) {
    // Tested first, so thread and trace-only flag are judged at release, not when the error
    // occurred.
    if (t_holdDepth > 0) {
        t_heldReports.append(message);
        return;
    }
    if (!OnUiThread() || g_tracedOnly) {
        TraceDatabaseError(message);
        return;
    }
    DbErrorHandler handler;
    {
        // The handler is copied and then run unlocked; it may report again or replace the handler,
        // and this mutex is not recursive.
        std::lock_guard lock(g_handlerMutex);
        handler = g_handler;
    }
    if (handler)
        handler(message);
    else
        ShowDatabaseError(message);
}

void HoldDatabaseErrorReports() { ++t_holdDepth; }

void ReleaseDatabaseErrorReports() {
    // With two holds the first release only lowers the depth to 1 and the second delivers. A
    // release without a hold does nothing.
    if (t_holdDepth == 0 || --t_holdDepth > 0) return;
    // The queue is emptied before delivery because a handler may run an event loop in which new
    // holds and releases use the same list.
    const QStringList held = std::exchange(t_heldReports, {});
    for (const QString& message : held) ReportDatabaseError(message);
}

void SetDatabaseErrorsTracedOnly(bool tracedOnly) { g_tracedOnly = tracedOnly; }

DbErrorHandler SetDatabaseErrorHandler(DbErrorHandler handler) {
    std::lock_guard lock(g_handlerMutex);
    DbErrorHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}
