// The picture a map row names, on real files: relative names, and old full paths (still there or
// not, of this folder or another PC) found by their file name in the map folder, never outside it.
#include "foundation/MapPictureFiles.h"

#include "common/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(MapPictureFiles, ARowFindsItsPictureWhereverItWasWritten) {
    TempDir dir;
    const QString maps = dir.file("MAP/");
    ASSERT_TRUE(QDir().mkpath(maps));
    const QString oldPlace = dir.file("old program/MAP/hall.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(oldPlace).path()));
    for (const QString& file : {oldPlace, maps + "yard.png", maps + "hall.png"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        QString stored;
        QString found;
    } cases[] = {
        {"", ""},
        {"yard.png", maps + "yard.png"},
        {"gone.png", maps + "gone.png"},                    // a relative name always means the map folder
        {"../SysConfig.mdb", maps + "SysConfig.mdb"},      // never a file outside it
        {"..", ""},
        {oldPlace, maps + "hall.png"},                     // an old full path that is still there
        {"/etc/shadow", maps + "shadow"},                  // what a hostile row names stays unopened
        {dir.file("elsewhere/MAP/yard.png"), maps + "yard.png"},  // moved: found by its name
        {"C:\\Program Files\\VOV\\MAP\\yard.png", maps + "yard.png"},
        {"D:/VOV/MAP/yard.png", maps + "yard.png"},
        {"\\\\server\\maps\\yard.png", maps + "yard.png"},
        {"/srv/maps/", ""},
        {"sub/secret.png", ""},                            // never below the map folder
        {"sub\\secret.png", ""},
        {"./yard.png", maps + "yard.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(MapPicturePathIn(maps, c.stored), c.found) << c.stored.toStdString();

    // Only a regular file is a picture; a FIFO is judged without waiting for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(maps + "fifo.png").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(maps + "yard.png", maps + "link.png"));
    EXPECT_TRUE(IsRegularMapFile(maps + "yard.png"));
    for (const char* name : {"fifo.png", "link.png", "gone.png", ""}) EXPECT_FALSE(IsRegularMapFile(maps + name)) << name;
    EXPECT_FALSE(IsRegularMapFile(dir.file("MAP")));
}
