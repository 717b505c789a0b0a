/*
 * Checks that a database error reported on the calling thread reaches the message box, while one
 * reported from a second thread does not.
 */
#include "foundation/DbErrorReport.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"

#include <gtest/gtest.h>
#include <thread>

TEST(DbErrorReportTest, UiThreadShowsTheMessageBoxWorkersOnlyTrace) {
    const DbErrorHandler previous = SetDatabaseErrorHandler({});  // the program's own handler
    QStringList shown;
    MyMessageBox::SetAnswerFunction([&](const QString& message, const QString& caption, unsigned type) {
        shown << message + QLatin1Char('|') + caption + QLatin1Char('|') + QString::number(type);
        return IDOK;
    });
    ReportDatabaseError(QStringLiteral("no such table: Nowhere"));
    std::thread worker([] { ReportDatabaseError(QStringLiteral("from a worker")); });
    // Joining before the check means the worker has finished, so a box raised by it would already
    // be in the list.
    worker.join();
    MyMessageBox::SetAnswerFunction({});
    SetDatabaseErrorHandler(previous);
    EXPECT_EQ(shown, QStringList{QStringLiteral("no such table: Nowhere|") + GetLangText(10122) + QStringLiteral("|0")});
}
