// sqlgen [--check]: writes data/SysConfig_<code>.sql for every language from template.sql.in
// and texts.json; with --check it writes nothing and fails when a committed script is stale.
// Run after editing the template or the texts: cmake --build build --target sqlgen && build/sqlgen
#include "SysConfigScripts.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>
#include <cstdio>
#include <cstring>

namespace {

bool SameBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool check = argc == 2 && std::strcmp(argv[1], "--check") == 0;
    if (argc > 2 || (argc == 2 && !check)) {
        std::fprintf(stderr, "usage: sqlgen [--check]\n");
        return 2;
    }
    const SysConfigScripts scripts = BuildSysConfigScripts(QStringLiteral(VANTREL_SOURCE_DIR "/tools/sqlgen"));
    if (!scripts.error.isEmpty()) {
        std::fprintf(stderr, "sqlgen: %s\n", qPrintable(scripts.error));
        return 1;
    }
    QStringList failed;
    for (auto it = scripts.files.cbegin(); it != scripts.files.cend(); ++it) {
        const QString target = QStringLiteral(VANTREL_SOURCE_DIR "/data/") + it.key();
        if (check ? !SameBytes(target, it.value()) : !Write(target, it.value())) failed << it.key();
    }
    if (failed.isEmpty()) return 0;
    std::fprintf(stderr, check ? "stale scripts (run sqlgen): %s\n" : "sqlgen: cannot write %s\n",
                 qPrintable(failed.join(QStringLiteral(", "))));
    return 1;
}
