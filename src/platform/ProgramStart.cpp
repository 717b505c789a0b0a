#include "platform/ProgramStart.h"

#include <atomic>

namespace {
// Read by the disk server's check thread and the record searches while the UI thread may start
// the program again.
std::atomic<qint64> g_startMs{QDateTime::currentMSecsSinceEpoch()};
}  // namespace

void MarkProgramStart() { g_startMs = QDateTime::currentMSecsSinceEpoch(); }

QDateTime ProgramStartTime() { return QDateTime::fromMSecsSinceEpoch(g_startMs.load(), Qt::UTC); }
