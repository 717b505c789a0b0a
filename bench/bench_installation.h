#pragma once
// The installation the benchmarks load: one area, `devices` recorders with `channelsPerDevice`
// channels each, written into a configuration database built from the English script in `dir`,
// which becomes the program folder. `extraFiles` are copied from data/ beside it first.
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "platform/ProgramDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <initializer_list>

inline bool BuildBenchInstallation(QTemporaryDir& dir, int devices, int channelsPerDevice,
                                   std::initializer_list<const char*> extraFiles = {}) {
    const QString root = dir.path() + "/";
    SetProgramDirOverride(root);
    if (!QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/SysConfig_ENU.sql"), root + "SysConfig_ENU.sql"))
        return false;
    for (const char* name : extraFiles)
        if (!QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/") + name, root + name)) return false;
    if (EnsureConfigDatabase(1, QStringLiteral("127.0.0.1")) != ConfigDbBuild::Created || !OpenConfigDatabase())
        return false;
    if (!ExecuteSQL(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values ('Site', 0)"))) return false;
    if (devices <= 0) return true;  // the recursive count below always yields a first row
    // Every device, then every channel, in one statement each.
    if (!ExecuteSQL(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
            "insert into DevMng (AreaID, nType, ServerName, DevIP, DevPort, HttpPort, LoginName, LoginPsw, ChannelNum) "
            "select 1, 1, 'DVR ' || i, '127.0.' || (i / 250) || '.' || (i % 250 + 1), 8000, 80, 'admin', 'pw', ? from n"),
                    {devices, channelsPerDevice}))
        return false;
    return ExecuteSQL(QStringLiteral(
        "with recursive c(n) as (select 1 union all select n + 1 from c where n < ?) "
        "insert into ChannelMng (DevID, ChNo, ChName) "
        "select d.DevID, c.n, d.ServerName || ' ch' || c.n from DevMng d, c order by d.DevID, c.n"),
                      {channelsPerDevice});
}

// Builds the installation (then `addRows` on the program folder) under an application of type
// App on the offscreen platform and runs the benchmarks named on the command line.
template <typename App = QCoreApplication>
int RunInstallationBenchmarks(int argc, char** argv, int devices, int channelsPerDevice,
                              const std::function<bool(const QString& root)>& addRows = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !BuildBenchInstallation(dir, devices, channelsPerDevice) ||
        (addRows && !addRows(dir.path() + "/"))) {
        std::fprintf(stderr, "could not build the installation database\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::Shared().Close();
    return 0;
}
