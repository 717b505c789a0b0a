// One copy of every library the program and the playback library share: libquaylet.so needs the
// shared core libraries instead of carrying its own, shows nothing but its facade, and a process
// that runs both maps each library from one file.
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <gtest/gtest.h>

namespace {

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QStringList Needed(const QString& file) {
    QStringList needed;
    static const QRegularExpression line(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[(.+)\\]"));
    for (auto it = line.globalMatch(RunTool(QStringLiteral("readelf"), {"-d", file})); it.hasNext();)
        needed << it.next().captured(1);
    return needed;
}

const QString kLibrary = QStringLiteral(VANTREL_BINARY_DIR "/libquaylet.so");
const QStringList kCore = {"libvantrel_platform.so", "libvantrel_foundation.so", "libvantrel_sdk_qmagraccess.so",
                           "libvantrel_sdk_qmavplayer.so", "libvantrel_sdk_media.so", "libvantrel_devices.so",
                           "libvantrel_style.so"};

}  // namespace

TEST(SharedLibraries, PlaybackLibraryNeedsTheCoreLibrariesAndShowsOnlyItsFacade) {
    const QStringList needed = Needed(kLibrary);
    for (const char* core : {"libvantrel_platform.so", "libvantrel_foundation.so", "libvantrel_sdk_qmagraccess.so",
                             "libvantrel_sdk_qmavplayer.so"})
        EXPECT_TRUE(needed.contains(QLatin1String(core))) << core << " not needed by libquaylet.so";

    const QString symbols = RunTool(QStringLiteral("nm"), {"-D", "-C", "--defined-only", kLibrary});
    ASSERT_FALSE(symbols.isEmpty());
    for (const QString& line : symbols.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1String(" A ")) || line.contains(QLatin1String(" U "))) continue;  // linker marks
        EXPECT_TRUE(line.contains(QLatin1String("CQuayletApp")) || line.contains(QLatin1String("CQuayletDIALOG")))
            << "libquaylet.so exports " << qPrintable(line);
    }
}

TEST(SharedLibraries, ProgramLinksTheLibrariesInsteadOfCopyingThem) {
    const QStringList needed = Needed(QStringLiteral(VANTREL_EXECUTABLE));
    EXPECT_TRUE(needed.contains(QStringLiteral("libquaylet.so")));
    EXPECT_TRUE(needed.contains(QStringLiteral("libvantrel_foundation.so")));
    // The library's classes and the core's globals live in their libraries, not in the program.
    const QString defined = RunTool(QStringLiteral("nm"), {"-C", "--defined-only", VANTREL_EXECUTABLE});
    ASSERT_FALSE(defined.isEmpty());
    for (const char* name : {"CQuayletDIALOG::PopupQuaylet", "quaylet::", "GetProgramDir()", "TXmlDoc::LoadFile"})
        EXPECT_FALSE(defined.contains(QLatin1String(name))) << name << " is defined in the program itself";
}

// This test program links the shell as the program does: each library comes from one file.
TEST(SharedLibraries, EachLibraryIsMappedOnce) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    QMap<QString, QSet<QString>> filesByName;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0) continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        filesByName[path.section(QLatin1Char('/'), -1)].insert(path);
    }
    QStringList expected = kCore;
    expected << QStringLiteral("libquaylet.so");
    for (const QString& name : expected) {
        ASSERT_TRUE(filesByName.contains(name)) << qPrintable(name) << " is not loaded";
        EXPECT_EQ(filesByName[name].size(), 1) << qPrintable(name) << " comes from more than one file";
    }
}
