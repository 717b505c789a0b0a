#include "platform/UiThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

void PostToUiThread(std::function<void()> call) {
    // The application object lives for the whole run, so it is a safe receiver from any thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}
