#include "foundation/DbErrorReport.h"

#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/Trace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <mutex>

namespace {

std::mutex g_handlerMutex;
DbErrorHandler g_handler;

void TraceDatabaseError(const QString& message) {
    VTRACE("database error: %s", message.toUtf8().constData());
}

constexpr int kDatabaseErrorCaption = 10122;

void ShowDatabaseError(const QString& message) {
    TraceDatabaseError(message);
    MyMessageBox(message, GetLangText(kDatabaseErrorCaption), MB_OK).DoModal();
}

bool OnUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

void ReportDatabaseError(const QString& message) {
    if (!OnUiThread()) {
        TraceDatabaseError(message);
        return;
    }
    DbErrorHandler handler;
    {
        std::lock_guard lock(g_handlerMutex);
        handler = g_handler;
    }
    if (handler)
        handler(message);
    else
        ShowDatabaseError(message);
}

DbErrorHandler SetDatabaseErrorHandler(DbErrorHandler handler) {
    std::lock_guard lock(g_handlerMutex);
    DbErrorHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}
