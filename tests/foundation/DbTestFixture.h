#pragma once
// A fresh configuration database, built from the English script in a temporary program
// folder and opened as the shared connection. Database errors are counted, not shown.
#include "common/TempDir.h"
#include "foundation/Database.h"
#include "foundation/DbCreate.h"
#include "foundation/DbErrorReport.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

inline QString SourceDataFile(const QString& name) { return QStringLiteral(VANTREL_SOURCE_DIR "/data/") + name; }
// The creation script an import rebuilds a database from.
inline const QString kEnglishScript = SourceDataFile(QStringLiteral("SysConfig_ENU.sql"));

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousHandler = SetDatabaseErrorHandler([this](const QString& message) { errors.append(message); });
        ASSERT_TRUE(QFile::copy(SourceDataFile("SysConfig_ENU.sql"), programDir.file("SysConfig_ENU.sql")));
        ASSERT_EQ(EnsureConfigDatabase(1, QStringLiteral("192.0.2.10")), ConfigDbBuild::Created);
        ASSERT_TRUE(OpenConfigDatabase());
        errors.clear();
    }
    void TearDown() override {
        Database::Shared().Close();
        SetDatabaseErrorHandler(m_previousHandler);
    }

    TempProgramDir programDir;
    QStringList errors;

private:
    DbErrorHandler m_previousHandler;
};
