#include "foundation/DbCreate.h"

#include "foundation/Database.h"
#include "foundation/DbErrorReport.h"
#include "foundation/SqlScript.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateFile.h"
#include "platform/ProgramDir.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace {

constexpr int kTriggerPlans = 15;

QString ErrnoText(const QString& path) { return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)); }

// Writes the first page, so the new file is a database and not just an empty file.
bool WriteEmptyDatabase(const QString& path, QString* error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// An empty file, or a database without a single table, holds nothing to keep: taken as the
// configuration it would leave registration failing for ever. A file that is not a database at
// all is not this kind: it may be a damaged configuration worth rescuing, and stays.
bool HoldsNoConfiguration(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    if (info.size() == 0) return true;
    sqlite3* db = nullptr;
    bool empty = false;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*) from sqlite_master where type = 'table'", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            empty = sqlite3_column_int(statement, 0) == 0;
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return empty;
}

void RemoveWithSideFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

}  // namespace

QString SysConfigScriptName(int languageIndex) {
    static const char* const codes[] = {"CHS", "ENU", "RU", "PL", "FRA", "JA", "ES", "PT",
                                        "IT",  "TU",  "BG", "GER", "KO", "HE", "FA"};
    if (languageIndex < 0 || languageIndex >= int(std::size(codes))) return QString();
    return QStringLiteral("SysConfig_%1.sql").arg(QLatin1String(codes[languageIndex]));
}

QString ConfigDatabasePath() { return GetProgramDir() + QStringLiteral("SysConfig.mdb"); }

bool CreateDatabase(const QString& path) {
    QString error;
    if (!CreatePrivateFile(path, &error)) {
        ReportDatabaseError(error);
        return false;
    }
    if (WriteEmptyDatabase(path, &error)) return true;
    ReportDatabaseError(error);
    QFile::remove(path);
    return false;
}

int SeedTriggerSounds(Database& db) {
    const QString soundFile = GetProgramDir() + QStringLiteral("Sound/Alarm1.wav");
    int result = 1;
    for (int id = 1; id <= kTriggerPlans; ++id) {
        QString error;
        int changed = 0;
        if (!db.Execute(QStringLiteral("update trigger set SoundType= '1', AlarmSoundFile=? where ID = ? "),
                        {soundFile, id}, &error, nullptr, &changed)) {
            ReportDatabaseError(error);
            result = 0;
        } else if (changed != 1) {
            result = 0;  // the script brought no plan with this id
        }
    }
    return result;
}

bool SeedHttpSvrRow(Database& db, const QString& firstLocalIPv4) {
    // Served files come from the program's own web folder, never the program folder,
    // which holds the database and the settings.
    const QString homeFolder = GetProgramDir() + QStringLiteral("www/");
    const QString address = firstLocalIPv4.isEmpty() ? QStringLiteral("127.0.0.1") : firstLocalIPv4;
    QString error;
    if (db.Execute(QStringLiteral("insert into HTTPSERVER(EnableServer,HttpSvrIP,ListenPort,HttpHomePath) "
                                  "values(?,?,?,?)"),
                   {0, address, 80, homeFolder}, &error))
        return true;
    ReportDatabaseError(error);
    return false;
}

ConfigDbBuild BuildConfigDatabase(const QString& path, const QString& scriptPath, const QString& firstLocalIPv4,
                                  QString* setAside) {
    if (HoldsNoConfiguration(path)) {
        const QString aside = SetAsideUnreadableFile(path, QStringLiteral("holds no tables"));
        if (aside.isEmpty()) return ConfigDbBuild::CreateFailed;
        MakeFilePrivate(aside);
        if (setAside) *setAside = aside;
    }
    if (QFileInfo::exists(path)) return ConfigDbBuild::Existing;
    const QString building = path + QStringLiteral(".building");
    RemoveWithSideFiles(building);  // what a crash in an earlier build left
    if (!CreateDatabase(building)) return ConfigDbBuild::CreateFailed;
    if (!RunSqlScript(building, scriptPath)) {
        RemoveWithSideFiles(building);
        return ConfigDbBuild::ScriptFailed;
    }
    {
        Database db;
        QString error;
        if (!db.Open(building, &error)) {
            ReportDatabaseError(error);
            RemoveWithSideFiles(building);
            return ConfigDbBuild::ScriptFailed;
        }
        // Both seeds run; a database that missed either is not put in place.
        const bool soundsSeeded = SeedTriggerSounds(db) == 1;
        const bool httpSeeded = SeedHttpSvrRow(db, firstLocalIPv4);
        if (!soundsSeeded || !httpSeeded) {
            db.Close();
            RemoveWithSideFiles(building);
            return ConfigDbBuild::ScriptFailed;
        }
    }  // closing the last connection folds the WAL back into the file
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0) {
        ReportDatabaseError(ErrnoText(path));
        RemoveWithSideFiles(building);
        return ConfigDbBuild::CreateFailed;
    }
    return ConfigDbBuild::Created;
}

ConfigDbBuild EnsureConfigDatabase(int languageIndex, const QString& firstLocalIPv4, QString* setAside) {
    return BuildConfigDatabase(ConfigDatabasePath(), GetProgramDir() + SysConfigScriptName(languageIndex),
                               firstLocalIPv4, setAside);
}

bool OpenConfigDatabase() {
    QString error;
    if (Database::Shared().Open(ConfigDatabasePath(), &error)) return true;
    ReportDatabaseError(error);
    return false;
}

bool RemoveConfigDatabase(const QString& path) {
    RemoveWithSideFiles(path);
    return !QFileInfo::exists(path);
}
