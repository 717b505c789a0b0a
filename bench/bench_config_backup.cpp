// The configuration backup and restore on a large installation, as whole processes so they can
// be timed side by side with `zip` and `unzip` on the same files:
//   bench_config_backup prepare <dir>   builds <dir>/program (1,000 devices, 16,000 channels,
//                                       1,000,000 Log rows, 20 maps of 5 MB), the staged folder
//                                       <dir>/staged/SystempConfig and the archive <dir>/ours.conf,
//                                       and prints how often each progress box moved
//   bench_config_backup backup <dir>    backs <dir>/program up into <dir>/out.conf as the section does
//                                       (checks, database copy and row check, packing, flush)
//   bench_config_backup restore <dir>   checks, unpacks and puts <dir>/ours.conf in place in
//                                       <dir>/target, then removes it again
// Baselines: `zip -q -r -6 ../zip.conf SystempConfig` in <dir>/staged and
// `unzip -q -o <dir>/ours.conf -d <dir>/unzipped`.
// VANTREL_BENCH_LOG_ROWS and VANTREL_BENCH_MAPS make the prepared installation smaller.
#include "bench_installation.h"

#include "config/ConfigBackup.h"
#include "sdk/kaspo/Kaspo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <cstdio>

namespace {

int EnvCount(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

constexpr int kDefaultMaps = 20;
const QString kScript = QStringLiteral(VANTREL_SOURCE_DIR "/data/SysConfig_ENU.sql");
constexpr int kDefaultLogRows = 1000000;
constexpr int kMapBytes = 5 << 20;

bool AddLogRows(int rows) {
    return ExecuteSQL(QStringLiteral(
                          "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                          "insert into Log (OperationTime, UserName, LogType, LogSubType, DETAIL, UserID) "
                          "select datetime(1700000000 + i * 30, 'unixepoch'), 'admin', 1 + i % 3, 10000 + i % 40, "
                          "'DVR ' || (i % 1000) || ' channel ' || (i % 16) || ' event', 1 from n"),
                      {rows});
}

// Pictures do not compress: random bytes stand in for them.
bool AddMaps(const QString& folder) {
    QDir().mkpath(folder);
    const int maps = EnvCount("VANTREL_BENCH_MAPS", kDefaultMaps);
    for (int m = 1; m <= maps; ++m) {
        QByteArray bytes(kMapBytes, Qt::Uninitialized);
        QRandomGenerator generator{quint32(m)};
        generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), kMapBytes / 4);
        const QString path = folder + QStringLiteral("map%1.jpg").arg(m);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
        if (!ExecuteSQL(QStringLiteral("insert into MapMng(MapName,ParentMapID,MapPath,DefaultMap) values(?,?,?,?)"),
                        {QStringLiteral("Map %1").arg(m), -1, path, QStringLiteral("FALSE")}))
            return false;
    }
    return true;
}

bool Stage(const QString& programDir, const QString& stagingParent) {
    const QString staging = stagingParent + QStringLiteral("SystempConfig/");
    QDir(staging).removeRecursively();
    QDir().mkpath(staging);
    return configbackup::StageConfiguration(programDir, Database::Shared(), staging).failedCopies.isEmpty();
}

bool OpenProgram(const QString& programDir) {
    SetProgramDirOverride(programDir);
    return OpenConfigDatabase();
}

int Prepare(const QString& dir) {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + "program");
    QTemporaryDir program(dir + "program/tmp-XXXXXX");
    // The installation is built in place: the helper takes a temporary folder, so build there and move.
    if (!BuildBenchInstallation(program, 1000, 16, {"Systemcfg.xml"}) || !AddLogRows(EnvCount("VANTREL_BENCH_LOG_ROWS", kDefaultLogRows)) ||
        !AddMaps(dir + "maps/"))
        return 1;
    Database::Shared().Close();
    for (const char* name : {"SysConfig.mdb", "Systemcfg.xml"})
        QFile::rename(program.path() + "/" + name, dir + "program/" + name);
    if (!OpenProgram(dir + "program/") || !Stage(dir + "program/", dir + "staged/")) return 1;
    int packSteps = 0, unpackSteps = 0;
    if (!kaspo::zipDir(dir + "staged/SystempConfig/", dir + "ours.conf", [&](double) { return ++packSteps > 0; }))
        return 1;
    QDir().mkpath(dir + "target");
    QString why;
    if (!configbackup::RestoreConfiguration(dir + "ours.conf", dir + "target/", kScript, [&](double) { return ++unpackSteps > 0; },
                                            &why)) {
        std::fprintf(stderr, "restore refused: %s\n", qUtf8Printable(why));
        return 1;
    }
    QDir(dir + "target/SystempConfig").removeRecursively();
    std::printf("archive %lld bytes; progress steps: packing %d, unpacking %d\n",
                QFileInfo(dir + "ours.conf").size(), packSteps, unpackSteps);
    return 0;
}

int Backup(const QString& dir) {
    if (!OpenProgram(dir + "program/")) return 1;
    configbackup::BackupRefusal refusal;
    if (configbackup::BackupConfiguration(dir + "program/", Database::Shared(), dir + "out.conf", kScript, {}, &refusal))
        return 0;
    std::fprintf(stderr, "backup refused: %s\n", qUtf8Printable(refusal.detail));
    return 1;
}

int Restore(const QString& dir) {
    QString why;
    if (!configbackup::RestoreConfiguration(dir + "ours.conf", dir + "target/", kScript, {}, &why)) return 1;
    return QDir(dir + "target/SystempConfig").removeRecursively() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s prepare|backup|restore <dir>\n", argv[0]);
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString dir = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + "/";
    if (mode == "prepare") return Prepare(dir);
    if (mode == "backup") return Backup(dir);
    if (mode == "restore") return Restore(dir);
    return 2;
}
