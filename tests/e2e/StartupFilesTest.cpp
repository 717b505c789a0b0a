// The files the program starts from, each spoiled as an operator or a disk can spoil it: the start
// shows one message that names the file (read from the program's real message box), and nothing
// of what was there is destroyed.
#include "common/OperatorActions.h"
#include "common/ReadOnlyPath.h"
#include "common/ShownMessageBoxes.h"
#include "common/SmallDisk.h"
#include "e2e/StartupFixture.h"
#include "foundation/DbAccess.h"
#include "foundation/DbErrorReport.h"
#include "foundation/TextTable.h"
#include "foundation/TextTableFile.h"
#include "platform/RegistryFile.h"
#include "shell/startup/StartupFileChecks.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <sys/stat.h>

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Files beside `path` whose name starts as `path`'s does (the dated copies and set-aside names).
QStringList SiblingsOf(const QString& path, const QString& pattern) {
    const QFileInfo info(path);
    QStringList found;
    for (const QString& name : QDir(info.path()).entryList({pattern}, QDir::Files)) found << info.path() + '/' + name;
    return found;
}

class StartupFilesTest : public StartupFixture {
protected:
    // A first start that builds the database and registers the first user, then ends.
    void FirstStart() {
        CVantrelApp app(Seams());
        ASSERT_TRUE(app.InitInstance());
        EndRun(app);
    }

    static void EndRun(CVantrelApp& app) {
        g_bCloseWithoutConfirm = 1;
        if (app.GetMainWnd()) app.GetMainWnd()->close();
        app.ExitInstance();
        g_bCloseWithoutConfirm = 0;
        ClearEndedLoops();
    }

    // Starts the program with its message boxes shown for real and answers the one that comes
    // with OK; returns its text. started receives whether the main frame stands.
    QString StartAndReadTheMessage(std::unique_ptr<CVantrelApp>& app, bool* started) {
        ClearEndedLoops();  // a program closed by an earlier test would close this one's box at once
        ShownMessageBoxes shown;
        QString told;
        // The button's text is wanted before the program has read its texts (a first start).
        if (GetLangText(10293).isEmpty()) {
            g_UiTextTable.Load();
            SetUiLanguage(1);  // English, as the program starts here
        }
        app = std::make_unique<CVantrelApp>(Seams());
        EXPECT_TRUE(Operator::AnswerMessageBox([&] { *started = app->InitInstance(); }, GetLangText(10293), &told));
        return told;
    }

    QString Notice(int textId, const QStringList& args) { return StartupNoticeText(StartupNotice{textId, args}); }
};

}  // namespace

// A typo in the key file (a README step gone wrong): the file is renamed aside, the message says
// where it went and how to bring it back, and the program runs on without shortcut keys.
TEST_F(StartupFilesTest, ADamagedKeyFileIsToldWithTheNameItWasRenamedTo) {
    const QByteArray typo = "<ShortKeyElem>\n<AlarmList Ctrl=\"Y\" Key=\"65\"/>\n<AdvancedConfig Ctrl=\"Y\" Key=\"71\">\n"
                            "</ShortKeyElem>\n";
    WriteBytes(dir.file("key"), typo);
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_TRUE(started);
    const QStringList aside = SiblingsOf(dir.file("key"), "key_20*");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadFileBytes(aside[0]), typo);
    EXPECT_FALSE(QFileInfo::exists(dir.file("key")));
    EXPECT_EQ(told, Notice(12304, {dir.file("key"), GetLangText(12381), aside[0]}));  // "the file is damaged"
    EndRun(*app);
}

// The settings file cut by a crash: the program starts with the installation's settings, and the
// message names the file and the copy that holds the operator's settings, as for the key file. It
// says the file was cut off, in the operator's language (kept in the registry file).
TEST_F(StartupFilesTest, ACutOffSettingsFileIsToldWithTheNameOfItsCopy) {
    const QByteArray cut = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SystemConfig>\n<Picture>/srv/pictures</Pic";
    WriteBytes(dir.file("Systemcfg.xml"), cut);
    RegistryFile().WriteString(kLanguageRegistryKey, kLanguageRegistryValue, QStringLiteral("1049"));  // Russian
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_TRUE(started);
    const QStringList copies = SiblingsOf(dir.file("Systemcfg.xml"), "Systemcfg_20*.xml");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(ReadFileBytes(copies[0]), cut);
    EXPECT_EQ(told, Notice(12309, {dir.file("Systemcfg.xml"), GetLangText(12382), copies[0]}));
    EXPECT_TRUE(told.contains(QString::fromUtf8("файл обрывается, не дойдя до конца"))) << told.toStdString();
    EndRun(*app);
}

// The registry file with a broken line: the line is named, a copy of the file as it was stays
// beside it (a later write keeps only what reads), and the language in it is still used, for the
// message too.
TEST_F(StartupFilesTest, ARegistryFileWithABrokenLineIsToldAndCopied) {
    const QByteArray broken = "[" + kLanguageRegistryKey.toUtf8() + "]\nLANG=1049\nAutoStart 1\n";
    WriteBytes(dir.file("Registry.ini"), broken);
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_TRUE(started);
    const QStringList copies = SiblingsOf(dir.file("Registry.ini"), "Registry_20*.ini");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(app->m_nLanguage, 2);  // Russian
    EXPECT_EQ(told, Notice(12305, {dir.file("Registry.ini"), "3", copies[0]}));
    EXPECT_TRUE(told.startsWith(QString::fromUtf8("Строку 3"))) << told.toStdString();
    EXPECT_EQ(ReadFileBytes(copies[0]), broken);
    EndRun(*app);
}

TEST_F(StartupFilesTest, AReadOnlyRegistryFileIsTold) {
    RegistryFile().WriteString(kLanguageRegistryKey, kLanguageRegistryValue, QStringLiteral("1033"));
    const QByteArray before = ReadFileBytes(dir.file("Registry.ini"));
    ReadOnlyPath readOnly(dir.file("Registry.ini"));
    if (!readOnly.refused()) GTEST_SKIP() << "the file cannot be made read-only here";
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_EQ(told, Notice(12306, {dir.file("Registry.ini")}));  // in the language the start set
    EXPECT_TRUE(started);
    EndRun(*app);
    EXPECT_EQ(ReadFileBytes(dir.file("Registry.ini")), before);
}

// Disk C's "VOV" is a file: both record folders below it are blocked, the file is named once and
// stays as it was.
TEST_F(StartupFilesTest, ARecordFolderThatIsAFileIsToldOnce) {
    QDir().mkpath(dir.file("C"));
    WriteBytes(dir.file("C/VOV"), "not a folder");
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_TRUE(started);
    EXPECT_EQ(told, Notice(12307, {dir.file("C/VOV/Record/Normal"), dir.file("C/VOV")}));
    EXPECT_EQ(ReadFileBytes(dir.file("C/VOV")), "not a folder");
    EndRun(*app);
}

// A database that is not one: named with SQLite's reason, left as it is, and the start ends
// (a new database would offer anyone at the screen a new administrator).
TEST_F(StartupFilesTest, ADamagedDatabaseIsNamedAndLeftAsItIs) {
    const QByteArray damaged = QByteArray("SQLite format 3") + QByteArray(4096, '\x5a');
    WriteBytes(dir.file("SysConfig.mdb"), damaged);
    std::unique_ptr<CVantrelApp> app;
    bool started = true;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_FALSE(started);
    EXPECT_EQ(app->LastStartupEnd(), StartupEnd::DatabaseOpenFailed);
    EXPECT_TRUE(told.contains(dir.file("SysConfig.mdb"))) << told.toStdString();
    EXPECT_TRUE(told.contains("not a database")) << told.toStdString();
    app->ExitInstance();
    EXPECT_EQ(ReadFileBytes(dir.file("SysConfig.mdb")), damaged);
    EXPECT_EQ(registrations, 0);
}

// A read-only database: told at start naming the file, the program runs for watching, and its end
// (the layout saved, the log written, a purge) never waits on a message box.
TEST_F(StartupFilesTest, AReadOnlyDatabaseIsToldAtStartAndItsEndShowsNoBox) {
    FirstStart();
    const QByteArray before = ReadFileBytes(dir.file("SysConfig.mdb"));
    ReadOnlyPath readOnly(dir.file("SysConfig.mdb"));
    if (!readOnly.refused()) GTEST_SKIP() << "the file cannot be made read-only here";
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_EQ(told, Notice(12302, {dir.file("SysConfig.mdb")}));
    ASSERT_TRUE(started);
    ASSERT_TRUE(app->GetMainWnd());
    boxes.clear();
    // An operator's change now fails and is told: the database refuses it.
    EXPECT_FALSE(ExecuteSQL(QStringLiteral("update HTTPSERVER set ListenPort = 81")));
    EXPECT_EQ(boxes.size(), 1u);
    boxes.clear();
    app->EndWithoutAsking();
    QCoreApplication::processEvents();
    EXPECT_TRUE(app->GetMainWnd()->IsDestroyed());
    app->ExitInstance();
    EXPECT_TRUE(boxes.empty()) << boxes.front().message.toStdString();
    app.reset();
    ClearEndedLoops();
    EXPECT_EQ(ReadFileBytes(dir.file("SysConfig.mdb")), before);
}

// A text file where a restore's database waits (put there by hand, or a restore cut short): the
// working configuration stays in use, a dated copy of it and the refused file are both kept, and
// the message names all three.
TEST_F(StartupFilesTest, AStagedFileThatIsNoConfigurationIsRefusedAndBothAreKept) {
    FirstStart();
    {
        // What the operator set up in the working configuration.
        Database working;
        ASSERT_TRUE(working.Open(dir.file("SysConfig.mdb")));
        ASSERT_TRUE(working.Execute(QStringLiteral("update Trigger set Name = 'Gate plan' where ID = 1"), {}, nullptr));
    }
    const QByteArray working = ReadFileBytes(dir.file("SysConfig.mdb"));
    const QByteArray text = "this is not a database\n";
    ASSERT_TRUE(QDir().mkpath(dir.file("SystempConfig")));
    WriteBytes(dir.file("SystempConfig/SysConfig.mdb"), text);
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_TRUE(started);
    // The working configuration is the one in use.
    Recordset plan = OpenRecordset(QStringLiteral("select Name from Trigger where ID = 1"));
    ASSERT_TRUE(plan.IsOpen() && !plan.IsEOF());
    EXPECT_EQ(plan.Values().value(0).toString(), "Gate plan");
    const QStringList previous = SiblingsOf(dir.file("SysConfig.mdb"), "SysConfig_20*.mdb");
    const QStringList refused = SiblingsOf(dir.file("SysConfig.mdb"), "SysConfig-staged_20*.mdb");
    ASSERT_EQ(previous.size(), 1);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(ReadFileBytes(previous[0]), working);
    EXPECT_EQ(ReadFileBytes(refused[0]), text);
    const QString text12352 = GetLangText(12352);
    EXPECT_TRUE(told.startsWith(text12352.left(text12352.indexOf("%1")))) << told.toStdString();
    for (const QString& named : {dir.file("SystempConfig/SysConfig.mdb"), refused[0], previous[0]})
        EXPECT_TRUE(told.contains(named)) << told.toStdString();
    EndRun(*app);
}

// An empty file in place of the database is set aside as before, but the operator learns of it
// (and where it went) before the first-user registration opens as on a fresh installation.
TEST_F(StartupFilesTest, AnEmptyDatabaseIsToldBeforeTheRegistration) {
    WriteBytes(dir.file("SysConfig.mdb"), {});
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_TRUE(started);
    EXPECT_EQ(registrations, 1);
    const QStringList aside = SiblingsOf(dir.file("SysConfig.mdb"), "SysConfig_20*.mdb");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(QFileInfo(aside[0]).size(), 0);
    EXPECT_EQ(told, Notice(12354, {dir.file("SysConfig.mdb"), aside[0]}));
    EndRun(*app);
}

// The disk under the database is full: told as a full disk, never as a damaged database whose
// advice (restore a backup, move the file away) would cost the operator a good configuration.
TEST_F(StartupFilesTest, AFullDiskUnderTheDatabaseIsToldAsAFullDisk) {
    FirstStart();
    // The program folder moves onto a small disk of its own, which is then filled.
    TempDir holding;
    ASSERT_EQ(QProcess::execute("cp", {"-a", dir.path() + ".", holding.path()}), 0);
    SmallDisk disk(dir.path(), "16m");
    if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here";
    ASSERT_EQ(QProcess::execute("cp", {"-a", holding.path() + ".", dir.path()}), 0);
    const QByteArray before = ReadFileBytes(dir.file("SysConfig.mdb"));
    {
        QFile filler(dir.file("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(64 << 10, 'f');
        while (filler.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'f');
        while (filler.write(byte) == 1) {
        }
    }
    std::unique_ptr<CVantrelApp> app;
    bool started = true;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_FALSE(started);
    const QString full = GetLangText(12355);
    EXPECT_TRUE(told.startsWith(full.left(full.indexOf("%1")))) << told.toStdString();
    EXPECT_TRUE(told.contains(dir.file("SysConfig.mdb"))) << told.toStdString();
    app->ExitInstance();
    app.reset();
    ClearEndedLoops();
    EXPECT_EQ(ReadFileBytes(dir.file("SysConfig.mdb")), before);
}

// A record disk's folder that refuses writing is named at start, not found out when a recording
// fails to start.
TEST_F(StartupFilesTest, ARecordFolderThatCannotBeWrittenIsNamed) {
    QDir().mkpath(dir.file("C"));
    ReadOnlyPath readOnly(dir.file("C"));
    if (!readOnly.refused()) GTEST_SKIP() << "the folder cannot be made read-only here";
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_TRUE(started);
    EXPECT_EQ(told, Notice(12356, {dir.file("C/VOV/Record/Normal") + ", " + dir.file("C/VOV/Record/Alarm")}));
    EndRun(*app);
}

// A database an earlier version's restore left readable by every local user is the owner's alone
// once the program has opened it.
TEST_F(StartupFilesTest, ADatabaseLeftReadableByOthersIsTheOwnersAfterTheStart) {
    FirstStart();
    ASSERT_EQ(::chmod(QFile::encodeName(dir.file("SysConfig.mdb")).constData(), 0644), 0);
    CVantrelApp app(Seams());
    ASSERT_TRUE(app.InitInstance());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.file("SysConfig.mdb")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EndRun(app);
}

// Days to keep that the settings page would refuse, written into the file by hand: the start
// tells it once, naming each item with its text; nothing deletes by them, and the exit leaves them
// in the file as written, for the operator to correct on the settings page.
TEST_F(StartupFilesTest, DaysToKeepThePageWouldRefuseAreToldAndKept) {
    FirstStart();
    QByteArray own = ReadFileBytes(dir.file("Systemcfg.xml"));
    own.replace("<NormalRecSaved>30</NormalRecSaved>", "<NormalRecSaved>0</NormalRecSaved>");
    own.replace("<AlarmRecSaved>60</AlarmRecSaved>", "<AlarmRecSaved>3O</AlarmRecSaved>");
    ASSERT_TRUE(own.contains("<NormalRecSaved>0<") && own.contains("<AlarmRecSaved>3O<"));
    WriteBytes(dir.file("Systemcfg.xml"), own);
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_TRUE(started);
    EXPECT_EQ(told, Notice(12631, {dir.file("Systemcfg.xml"), "NormalRecSaved \"0\", AlarmRecSaved \"3O\""}));
    EXPECT_EQ(app->m_sysConfig.NormalRecSaved, 0);
    EXPECT_EQ(app->m_sysConfig.AlarmRecSaved, 0);
    EndRun(*app);
    const QByteArray after = ReadFileBytes(dir.file("Systemcfg.xml"));
    EXPECT_TRUE(after.contains("<NormalRecSaved>0<") && after.contains("<AlarmRecSaved>3O<"));
}

// The record disks left out of the settings file by hand: the start names the item, the program
// records on the first fixed drive as an empty list gives, and the exit writes it back.
TEST_F(StartupFilesTest, RecordDisksMissingFromTheSettingsAreToldAndTheFirstDriveUsed) {
    FirstStart();
    QByteArray own = ReadFileBytes(dir.file("Systemcfg.xml"));
    ASSERT_TRUE(own.contains("<Disk>C</Disk>"));
    own.replace("<Disk>C</Disk>", "");
    WriteBytes(dir.file("Systemcfg.xml"), own);
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_TRUE(started);
    EXPECT_EQ(told, Notice(12741, {dir.file("Systemcfg.xml"), "Disk"}));
    EXPECT_EQ(app->m_sysConfig.Disk, "C");
    EXPECT_EQ(app->m_sysConfig.NormalRecSaved, 30);
    EndRun(*app);
    EXPECT_TRUE(ReadFileBytes(dir.file("Systemcfg.xml")).contains("<Disk>C</Disk>"));
}

// A staged settings file cut off on its way is refused before it replaces anything: the program
// starts with the operator's own settings (a retention of 90 days stays 90), the cut file is kept
// under a dated name, and the message names both.
TEST_F(StartupFilesTest, ACutOffStagedSettingsFileLeavesTheWorkingSettingsInUse) {
    FirstStart();
    QByteArray own = ReadFileBytes(dir.file("Systemcfg.xml"));
    own.replace("<NormalRecSaved>30</NormalRecSaved>", "<NormalRecSaved>90</NormalRecSaved>");
    ASSERT_TRUE(own.contains("<NormalRecSaved>90</NormalRecSaved>"));
    WriteBytes(dir.file("Systemcfg.xml"), own);
    ASSERT_TRUE(QDir().mkpath(dir.file("SystempConfig")));
    const QByteArray cut = own.left(own.size() / 2);
    WriteBytes(dir.file("SystempConfig/Systemcfg.xml"), cut);
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_TRUE(started);
    EXPECT_EQ(app->m_sysConfig.NormalRecSaved, 90);
    EXPECT_EQ(ReadFileBytes(dir.file("Systemcfg.xml")), own);
    const QStringList kept = SiblingsOf(dir.file("Systemcfg.xml"), "Systemcfg-staged_20*.xml");
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(ReadFileBytes(kept[0]), cut);
    EXPECT_FALSE(QFileInfo::exists(dir.file("SystempConfig")));
    for (const QString& named : {dir.file("SystempConfig/Systemcfg.xml"), kept[0]})
        EXPECT_TRUE(told.contains(named)) << told.toStdString();
    EndRun(*app);
}

// A staged import that cannot be applied (here its copy fails) is told on screen at the start,
// naming the file and what to do, and stays staged for the next start; nothing is replaced.
TEST_F(StartupFilesTest, AStagedImportThatCannotBeAppliedIsToldAndStaysStaged) {
    FirstStart();
    const QByteArray settings = ReadFileBytes(dir.file("Systemcfg.xml"));
    const QByteArray database = ReadFileBytes(dir.file("SysConfig.mdb"));
    ASSERT_TRUE(QDir().mkpath(dir.file("SystempConfig")));
    WriteBytes(dir.file("SystempConfig/Systemcfg.xml"), settings);
    WriteBytes(dir.file("SystempConfig/SysConfig.mdb"), database);
    // A folder where the database's copy goes makes that copy fail, for root too.
    ASSERT_TRUE(QDir().mkpath(dir.file("SysConfig.mdb.import-part")));
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_TRUE(started);
    EXPECT_EQ(told, Notice(12358, {dir.file("SystempConfig"), dir.file("SystempConfig/SysConfig.mdb"), dir.path()}));
    EXPECT_EQ(ReadFileBytes(dir.file("SystempConfig/SysConfig.mdb")), database);
    EXPECT_EQ(ReadFileBytes(dir.file("SystempConfig/Systemcfg.xml")), settings);
    EndRun(*app);
}

// A link in the staging folder's place is told at the start, naming it; the folder it names keeps
// every file, and the program starts on its own configuration.
TEST_F(StartupFilesTest, AStagingFolderThatIsALinkIsToldAndNothingIsTakenOrDeletedThroughIt) {
    FirstStart();
    const QByteArray settings = ReadFileBytes(dir.file("Systemcfg.xml"));
    const QByteArray database = ReadFileBytes(dir.file("SysConfig.mdb"));
    TempDir outside;
    WriteBytes(outside.file("Systemcfg.xml"), settings);
    WriteBytes(outside.file("SysConfig.mdb"), database);
    WriteBytes(outside.file("notes.txt"), "the operator's notes");
    ASSERT_TRUE(QFile::link(outside.path(), dir.file("SystempConfig")));
    std::unique_ptr<CVantrelApp> app;
    bool started = false;
    const QString told = StartAndReadTheMessage(app, &started);
    EXPECT_TRUE(started);
    EXPECT_EQ(told, Notice(12541, {dir.file("SystempConfig")}));
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), (QStringList{"notes.txt", "SysConfig.mdb", "Systemcfg.xml"}));
    EXPECT_EQ(ReadFileBytes(outside.file("notes.txt")), "the operator's notes");
    EXPECT_EQ(ReadFileBytes(outside.file("SysConfig.mdb")), database);
    EndRun(*app);
}
