/*
 * Runs a write with the database error handler swapped for one that collects the first message.
 */
#include "shell/dialogs/ServerPageRow.h"

#include "foundation/DbErrorReport.h"

bool WriteKeepingError(const std::function<bool()>& write, QString& error) {
    QString reported;
    const DbErrorHandler previous = SetDatabaseErrorHandler([&reported](const QString& message) {
        if (reported.isEmpty()) reported = message;
    });
    const bool ok = write();
    // The lambda refers to a local string, so it must not stay installed after the return.
    SetDatabaseErrorHandler(previous);
    if (!ok) error = reported;
    return ok;
}
