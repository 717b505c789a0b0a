// libFuzzer target for the configuration restore: every input is an archive file handed to the
// restore as the operator's choice. Whatever it holds, the program folder must afterwards hold
// nothing but a waiting "SystempConfig" of the accepted entries (on success) or nothing at all,
// and nothing may appear beside the program folder.
#include "config/ConfigBackup.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

QStringList Below(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTemporaryDir root;
    const QString archive = root.filePath(QStringLiteral("input.conf"));
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    const QString programDir = root.filePath(QStringLiteral("program")) + '/';
    QDir().mkpath(programDir);

    QString why;
    const bool restored = configbackup::RestoreConfiguration(
        archive, programDir, QStringLiteral(VANTREL_SOURCE_DIR "/data/SysConfig_ENU.sql"), {}, &why);
    Check(restored || !why.isEmpty(), "a refusal without a reason");
    for (const QString& name : Below(programDir)) {
        Check(restored, "a refused restore left something");
        const QString entry = QFileInfo(programDir + name).isDir() ? name + '/' : name;
        Check(configbackup::IsRestoreEntry(entry), "an entry outside the accepted set");
    }
    Check(Below(root.path()).filter(QRegularExpression(QStringLiteral("^[^/]+$"))).size() == 2,
          "something appeared beside the program folder");
    return 0;
}
