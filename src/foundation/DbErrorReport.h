#pragma once
// Where a failed database call is told to the operator. The UI thread shows it in the
// program's message box (caption UI text 10122); any other thread only traces it,
// because a worker must never open a window.
#include <QtCore/QString>
#include <functional>

using DbErrorHandler = std::function<void(const QString& message)>;

// Reports one database error. On the UI thread the installed handler runs, by default the
// program's message box with the error text; elsewhere the message is only traced.
void ReportDatabaseError(const QString& message);

// Between these two calls the calling thread's reports wait, and Release makes them (calls
// nest). A transaction holds them back: a message box runs its own event loop, and code
// run from that loop must not find the connection locked or write into a transaction that
// is about to roll back.
void HoldDatabaseErrorReports();
void ReleaseDatabaseErrorReports();

// While set, every report is only traced: the program is stopping, and stopping never waits on a
// message box. Start-up clears it.
void SetDatabaseErrorsTracedOnly(bool tracedOnly);

// Replaces the UI-thread handler (an empty function restores the message box).
// Returns the handler that was installed before, so a test can put it back.
DbErrorHandler SetDatabaseErrorHandler(DbErrorHandler handler);
