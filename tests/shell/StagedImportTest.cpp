// The staged configuration import: all or nothing, the record-disk list adapted to this PC.
#include "common/TempDir.h"
#include "shell/startup/RegistryLanguage.h"
#include "shell/startup/StagedImport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray SettingsWithDisks(const char* disks) {
    return QByteArray("<?xml version=\"1.0\"?>\n<Config>\n <Path><RecordConfig><Disk>") + disks +
           "</Disk></RecordConfig></Path>\n <Language cursel=\"2\" count=\"15\"/>\n</Config>\n";
}

class StagedImportTest : public ::testing::Test {
protected:
    QString Staged(const QString& name) const { return dir.path() + "SystempConfig/" + name; }
    StagedImportResult Apply(QString* failed = nullptr) {
        return ApplyStagedImport(dir.path(), {"C:\\", "D:\\"}, failed);
    }
    TempDir dir;
};

}  // namespace

TEST_F(StagedImportTest, NothingStagedTouchesNothing) {
    WriteAll(dir.file("Systemcfg.xml"), "own");
    EXPECT_EQ(Apply(), StagedImportResult::NothingStaged);
    EXPECT_EQ(ReadAll(dir.file("Systemcfg.xml")), "own");
}

TEST_F(StagedImportTest, EmptyFolderIsRemoved) {
    QDir().mkpath(Staged(""));
    EXPECT_EQ(Apply(), StagedImportResult::Applied);
    EXPECT_FALSE(QDir(Staged("")).exists());
}

TEST_F(StagedImportTest, DiskListFollowsThisPc) {
    const std::pair<const char*, const char*> cases[] = {{"DEF", "D"}, {"XY", "C"}, {"cd", "C"}};
    for (auto [staged, kept] : cases) {
        WriteAll(Staged("Systemcfg.xml"), SettingsWithDisks(staged));
        ASSERT_EQ(Apply(), StagedImportResult::Applied);
        EXPECT_EQ(ReadAll(dir.file("Systemcfg.xml")), SettingsWithDisks(kept)) << staged;
    }
    // Only drives of this PC: the file stays byte for byte as staged.
    const QByteArray own = SettingsWithDisks("DC").replace("<Path>", "<Path >");
    WriteAll(Staged("Systemcfg.xml"), own);
    ASSERT_EQ(Apply(), StagedImportResult::Applied);
    EXPECT_EQ(ReadAll(dir.file("Systemcfg.xml")), own);
}

TEST_F(StagedImportTest, DatabaseAndMapPicturesReplaceOursAndStaleWalGoes) {
    WriteAll(dir.file("SysConfig.mdb"), "old");
    WriteAll(dir.file("SysConfig.mdb-wal"), "old wal");
    WriteAll(Staged("SysConfig.mdb"), "new");
    WriteAll(Staged("Map/a.jpg"), "A");
    WriteAll(Staged("Map/sub/b.jpg"), "B");
    WriteAll(Staged("notes.txt"), "ignored");
    ASSERT_EQ(Apply(), StagedImportResult::Applied);
    EXPECT_EQ(ReadAll(dir.file("SysConfig.mdb")), "new");
    EXPECT_FALSE(QFile::exists(dir.file("SysConfig.mdb-wal")));
    EXPECT_EQ(ReadAll(dir.file("MAP/a.jpg")), "A");
    EXPECT_FALSE(QFile::exists(dir.file("MAP/sub/b.jpg")));
    EXPECT_FALSE(QFile::exists(dir.file("notes.txt")));
    EXPECT_FALSE(QDir(Staged("")).exists());
}

TEST_F(StagedImportTest, FailedCopyReplacesNothingAndKeepsTheStage) {
    WriteAll(dir.file("Systemcfg.xml"), "own settings");
    WriteAll(dir.file("SysConfig.mdb"), "own db");
    WriteAll(Staged("Systemcfg.xml"), SettingsWithDisks("C"));
    WriteAll(Staged("SysConfig.mdb"), "new db");
    // A folder in the way of the database's copy makes that copy fail, for root too.
    QDir().mkpath(dir.file("SysConfig.mdb.import-part"));
    QString failed;
    EXPECT_EQ(Apply(&failed), StagedImportResult::CopyFailed);
    EXPECT_EQ(failed, Staged("SysConfig.mdb"));
    EXPECT_EQ(ReadAll(dir.file("Systemcfg.xml")), "own settings");
    EXPECT_EQ(ReadAll(dir.file("SysConfig.mdb")), "own db");
    EXPECT_TRUE(QFile::exists(Staged("Systemcfg.xml")));
    EXPECT_FALSE(QFile::exists(dir.file("Systemcfg.xml.import-part")));  // the settings' copy is gone again
}

TEST_F(StagedImportTest, FailedRenameKeepsTheStageForTheNextStart) {
    WriteAll(dir.file("SysConfig.mdb"), "own db");
    WriteAll(Staged("SysConfig.mdb"), "new db");
    WriteAll(Staged("Map/a.jpg"), "A");
    // A folder with content where the picture goes: no file can be renamed over it.
    WriteAll(dir.file("MAP/a.jpg/keep.txt"), "keep");
    QString failed;
    EXPECT_EQ(Apply(&failed), StagedImportResult::MoveFailed);
    EXPECT_EQ(failed, Staged("Map/a.jpg"));
    EXPECT_EQ(ReadAll(dir.file("SysConfig.mdb")), "new db");  // renamed over before the failure
    EXPECT_EQ(ReadAll(dir.file("MAP/a.jpg/keep.txt")), "keep");
    EXPECT_EQ(ReadAll(Staged("SysConfig.mdb")), "new db");
    EXPECT_EQ(ReadAll(Staged("Map/a.jpg")), "A");
    EXPECT_FALSE(QFile::exists(dir.file("MAP/a.jpg.import-part")));

    // Once the way is clear, the next start imports the kept stage.
    ASSERT_TRUE(QDir(dir.file("MAP/a.jpg")).removeRecursively());
    EXPECT_EQ(Apply(), StagedImportResult::Applied);
    EXPECT_EQ(ReadAll(dir.file("MAP/a.jpg")), "A");
    EXPECT_FALSE(QDir(Staged("")).exists());
}

TEST(RegistryLanguageTest, LanguageValueBecomesTheSelectedLanguage) {
    TempProgramDir dir;
    const QString settings = dir.file("Systemcfg.xml");
    const QByteArray original = "<Config>\n<Language cursel=\"1\" count=\"15\"/>\n</Config>\n";
    const std::tuple<const char*, const char*> cases[] = {{"1049", "cursel=\"3\""}, {"1065", "cursel=\"15\""},
                                                          {"9999", "cursel=\"1\""}, {"", "cursel=\"1\""}};
    for (auto [lang, want] : cases) {
        WriteAll(settings, original);
        QFile::remove(dir.file("Registry.ini"));
        if (*lang)
            WriteAll(dir.file("Registry.ini"),
                     QByteArray("[HKEY_LOCAL_MACHINE\\Software\\Dalvenor\\Surveillance client]\nLANG=") + lang + "\n");
        ApplyRegistryLanguage(settings);
        QByteArray expected = original;
        expected.replace("cursel=\"1\"", want);
        EXPECT_EQ(ReadAll(settings), expected) << lang;
    }
    EXPECT_EQ(LanguageIndexOfLangId("2052"), 0);
    EXPECT_EQ(LangIdOfLanguageIndex(11), "1031");
}
