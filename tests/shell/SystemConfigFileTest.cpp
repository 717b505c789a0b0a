// The local settings file: reader defaults and missing items, the disk rule, the writer that leaves
// every byte it does not own, and the record folders.
#include "common/TempDir.h"
#include "common/FileBytes.h"
#include "foundation/global.h"
#include "platform/Drives.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/startup/DiskLetters.h"
#include "devices/TKeyBoard.h"
#include "shell/startup/SystemConfigFile.h"
#include "shell/ircut/TaskConfig.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

namespace {

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ShippedSettings() { return ReadAll(QStringLiteral(VANTREL_SOURCE_DIR "/data/Systemcfg.xml")); }

class SystemConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override { ReloadDriveMap(); }
    void TearDown() override { ReloadDriveMap(); }
    SystemConfigReadResult Read(const QByteArray& xml, const QStringList& drives = {"C:\\", "D:\\"}) {
        WriteAll(path, xml);
        return ReadSystemConfig(path, dir.path(), drives, record, view);
    }
    TempProgramDir dir;
    QString path = dir.file("Systemcfg.xml");
    SystemConfigRecord record;
    AppViewSettings view;
};

}  // namespace

TEST(SystemConfigRecordTest, BuiltInValues) {
    const SystemConfigRecord r;
    EXPECT_EQ(r.SwitchTime, 30);
    EXPECT_EQ(r.NormalRecSaved, 30);
    EXPECT_EQ(r.AlarmRecSaved, 60);
    EXPECT_EQ(r.AlarmLogSaved, 20);
    EXPECT_EQ(r.OperateLogSaved, 30);
    EXPECT_EQ(r.ResSize, 2048u);
    EXPECT_EQ(r.ping_interval, 40);
    EXPECT_EQ(r.ConnectionTime, -1);
    EXPECT_EQ(r.ShowPicture, 1);
    EXPECT_TRUE(r.Disk.isEmpty() && r.Picture.isEmpty() && r.DownRecord.isEmpty() && r.RecordCut.isEmpty());
}

TEST(DiskLettersTest, ReaderAndImportRules) {
    const QStringList cd = {"C:\\", "D:\\"};
    struct Case {
        const char* text;
        QStringList drives;
        const char* reader;
        const char* import;
    } cases[] = {
        {"XDC", cd, "DC", "DC"},   {"xyz", cd, "C", "C"},  {"DEF", cd, "D", "D"}, {"XY", cd, "C", "C"},
        {"cd", cd, "C", "C"},      {"CD", cd, "CD", "CD"}, {"DD", cd, "DD", "DD"}, {"", cd, "C", ""},
        {"XY", {"D:\\"}, "D", "D"}, {"XY", {}, "C", "C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeepFixedDriveLetters(c.text, c.drives), c.reader) << c.text;
        EXPECT_EQ(RemoveMissingDriveLetters(c.text, c.drives), c.import) << c.text;
    }
    EXPECT_EQ(KeepFixedDriveLetters(QString(100, 'C'), cd).size(), 64);
}

TEST(SystemConfigNumberTest, ParsesAsTheFileMeans) {
    const std::pair<const char*, int> cases[] = {{"42", 42}, {"  -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0},
                                                 {"99999999999", 0x7FFFFFFF}};
    for (auto [text, value] : cases) EXPECT_EQ(ParseConfigNumber(text), value) << text;
}

TEST_F(SystemConfigFileTest, ShippedFileReadsEveryItem) {
    const auto result = Read(ShippedSettings());
    EXPECT_TRUE(result.loaded);
    EXPECT_TRUE(result.missing.isEmpty());
    EXPECT_TRUE(record.unusable.empty());
    EXPECT_EQ(view.m_nLanguage, 1);
    EXPECT_EQ(view.ShowCaption, 1);
    EXPECT_EQ(record.Disk, "C");
    EXPECT_EQ(record.ConnectionTime, -1);
    // Empty folders become the program's own, and exist.
    EXPECT_EQ(record.Picture, dir.path() + "Capture");
    EXPECT_EQ(record.DownRecord, dir.path() + "DownLoad/");
    EXPECT_EQ(record.RecordCut, dir.path() + "RecordCut/");
    EXPECT_TRUE(QDir(record.Picture).exists() && QDir(record.DownRecord).exists() && QDir(record.RecordCut).exists());
}

TEST_F(SystemConfigFileTest, EmptyTextsGiveTheirOwnValues) {
    QByteArray xml = ShippedSettings();
    for (const char* name : {"ResSize", "SwitchTime", "AlarmLogSaved", "ConnectionTime", "ping_interval",
                             "PreviewWndSave", "PopupAlarmWnd", "MainStreamOnDbClick", "ShowCaption", "Disk"}) {
        const QByteArray open = QByteArray("<") + name + ">";
        const int at = xml.indexOf(open) + open.size();
        xml.remove(at, xml.indexOf('<', at) - at);
    }
    Read(xml, {"D:\\", "E:\\"});
    EXPECT_EQ(record.ResSize, 256u);
    EXPECT_EQ(record.SwitchTime, 30);
    EXPECT_EQ(record.AlarmLogSaved, 0);  // no number: every row is kept, and the page shows the gap
    EXPECT_EQ(record.ConnectionTime, 0);
    EXPECT_EQ(record.ping_interval, 50);
    EXPECT_EQ(record.PreviewWndSave, 1);
    EXPECT_EQ(record.PopupAlarmWnd, 1);
    EXPECT_EQ(record.MainStreamOnDbClick, 1);
    EXPECT_EQ(view.ShowCaption, 1);
    EXPECT_EQ(record.Disk, "D");  // empty text: the first fixed drive
}

// A number of days typed into the file by hand is taken only within what the settings page
// allows; anything else reads as 0, which deletes nothing.
TEST_F(SystemConfigFileTest, DaysToKeepAreBoundedOnReading) {
    struct Case {
        const char* written;
        int read;
    } cases[] = {{"1", 1}, {"36500", 36500}, {"36501", 0}, {"2147483647", 0}, {"0", 0}};
    for (const Case& c : cases) {
        QByteArray xml = ShippedSettings();
        for (const char* name : {"NormalRecSaved", "AlarmRecSaved", "AlarmLogSaved", "OperateLogSaved"}) {
            const QByteArray open = QByteArray("<") + name + ">";
            const int at = xml.indexOf(open) + open.size();
            xml.replace(at, xml.indexOf('<', at) - at, c.written);
        }
        Read(xml);
        EXPECT_EQ(record.NormalRecSaved, c.read) << c.written;
        EXPECT_EQ(record.AlarmRecSaved, c.read) << c.written;
        EXPECT_EQ(record.AlarmLogSaved, c.read) << c.written;
        EXPECT_EQ(record.OperateLogSaved, c.read) << c.written;
    }
}

namespace {

// One item of the settings file: the text a test writes, what the reader makes of it, and what it
// holds when the file lacks the item (what an empty text gives; a bounded item what deletes nothing).
struct SettingsItem {
    const char* element;
    const char* attribute;
    QString written;
    QString read;
    QString whenMissing;
    std::function<QString(const SystemConfigRecord&, const AppViewSettings&)> field;
};

QString Number(qint64 value) { return QString::number(value); }

// Every item the reader takes, written with a value other than the one it holds when missing.
std::vector<SettingsItem> EveryItem(const QString& dir) {
    using R = const SystemConfigRecord&;
    using V = const AppViewSettings&;
    return {
        {"Picture", nullptr, dir + "pictures", dir + "pictures", dir + "Capture", [](R r, V) { return r.Picture; }},
        {"DownRecord", nullptr, dir + "down", dir + "down", dir + "DownLoad/", [](R r, V) { return r.DownRecord; }},
        {"RecordCut", nullptr, dir + "cut", dir + "cut", dir + "RecordCut/", [](R r, V) { return r.RecordCut; }},
        {"ResSize", nullptr, "512", "512", "256", [](R r, V) { return Number(r.ResSize); }},
        {"SwitchTime", nullptr, "45", "45", "30", [](R r, V) { return Number(r.SwitchTime); }},
        {"ProcDiskFull", nullptr, "1", "1", "0", [](R r, V) { return Number(r.ProcDiskFull); }},
        {"RecordStreamType", nullptr, "1", "1", "0", [](R r, V) { return Number(r.RecordStreamType); }},
        {"NormalRecSaved", nullptr, "7", "7", "0", [](R r, V) { return Number(r.NormalRecSaved); }},
        {"AlarmRecSaved", nullptr, "8", "8", "0", [](R r, V) { return Number(r.AlarmRecSaved); }},
        {"Disk", nullptr, "D", "D", "C", [](R r, V) { return r.Disk; }},
        {"AlarmLogSaved", nullptr, "9", "9", "0", [](R r, V) { return Number(r.AlarmLogSaved); }},
        {"OperateLogSaved", nullptr, "11", "11", "0", [](R r, V) { return Number(r.OperateLogSaved); }},
        {"ConnectionTime", nullptr, "10", "10", "0", [](R r, V) { return Number(r.ConnectionTime); }},
        {"AutoRun", nullptr, "1", "1", "0", [](R r, V) { return Number(r.AutoRun); }},
        {"ping_interval", nullptr, "33", "33", "50", [](R r, V) { return Number(r.ping_interval); }},
        {"AutoLockSrceen", "Interval", "5", "5", "0", [](R r, V) { return Number(r.Interval); }},
        {"AutoLockSrceen", nullptr, "1", "1", "0", [](R r, V) { return Number(r.AutoLockSrceen); }},
        {"ShowCaption", nullptr, "0", "0", "1", [](R, V v) { return Number(v.ShowCaption); }},
        {"PreviewWndSpliter", nullptr, "9", "9", "4", [](R, V v) { return Number(v.PreviewWndSpliter); }},
        {"PreWndSpType", nullptr, "2", "2", "0", [](R, V v) { return Number(v.PreWndSpType); }},
        {"PreviewWndSave", nullptr, "0", "0", "1", [](R r, V) { return Number(r.PreviewWndSave); }},
        {"ShowPicture", nullptr, "0", "0", "1", [](R r, V) { return Number(r.ShowPicture); }},
        {"MainStreamOnDbClick", nullptr, "0", "0", "1", [](R r, V) { return Number(r.MainStreamOnDbClick); }},
        {"PopupAlarmWnd", nullptr, "0", "0", "1", [](R r, V) { return Number(r.PopupAlarmWnd); }},
        // The language the start already chose (index 5 here) stays when the file names none.
        {"Language", "cursel", "3", "2", "5", [](R, V v) { return Number(v.m_nLanguage); }},
    };
}

// The element's whole text (start tag to end tag) in the shipped file's layout.
QRegularExpression ElementPattern(const char* element) {
    return QRegularExpression(QStringLiteral("<%1[ >].*</%1>").arg(QLatin1String(element)),
                              QRegularExpression::DotMatchesEverythingOption | QRegularExpression::InvertedGreedinessOption);
}

QString WithItem(QString xml, const SettingsItem& item) {
    if (item.attribute)
        return xml.replace(QRegularExpression(QStringLiteral("%1=\"[^\"]*\"").arg(QLatin1String(item.attribute))),
                           QStringLiteral("%1=\"%2\"").arg(QLatin1String(item.attribute), item.written));
    return xml.replace(QRegularExpression(QStringLiteral("(<%1[^>]*>)[^<]*<").arg(QLatin1String(item.element))),
                       QStringLiteral("\\1%1<").arg(item.written));
}

}  // namespace

// Each item left out of the file in turn (an element, or an attribute of one that stands): every
// other item is still read, the missing one holds what deletes nothing or what an empty text gives,
// and it is listed to be told.
TEST_F(SystemConfigFileTest, AMissingItemLeavesEveryOtherItemRead) {
    const std::vector<SettingsItem> items = EveryItem(dir.path());
    QString full = QString::fromUtf8(ShippedSettings());
    for (const SettingsItem& item : items) full = WithItem(full, item);
    for (const SettingsItem& gone : items) {
        SCOPED_TRACE(std::string(gone.element) + (gone.attribute ? std::string(" ") + gone.attribute : ""));
        QString xml = full;
        if (gone.attribute)
            xml.remove(QRegularExpression(QStringLiteral(" %1=\"[^\"]*\"").arg(QLatin1String(gone.attribute))));
        else
            xml.remove(ElementPattern(gone.element));
        record = SystemConfigRecord();
        view = AppViewSettings();
        view.m_nLanguage = 5;
        const SystemConfigReadResult result = Read(xml.toUtf8());
        ASSERT_TRUE(result.loaded);
        for (const SettingsItem& item : items) {
            // Leaving out an element takes its attribute with it.
            const bool missing = &item == &gone || (!gone.attribute && std::string_view(item.element) == gone.element);
            EXPECT_EQ(item.field(record, view), missing ? item.whenMissing : item.read)
                << item.element << (item.attribute ? " " : "") << (item.attribute ? item.attribute : "");
        }
        const QString name = gone.attribute ? QStringLiteral("%1 %2").arg(QLatin1String(gone.element), QLatin1String(gone.attribute))
                                            : QString::fromLatin1(gone.element);
        if (const UnusableSetting* unusable = record.Unusable(name)) {
            EXPECT_EQ(*unusable, (UnusableSetting{name, QString(), true}));
            EXPECT_EQ(record.unusable.size(), 1u);
            EXPECT_TRUE(result.missing.isEmpty());
        } else {
            EXPECT_EQ(result.missing, QStringList{name});
            EXPECT_TRUE(record.unusable.empty());
        }
    }
}

TEST_F(SystemConfigFileTest, NoFileKeepsEverythingBuiltIn) {
    const auto result = ReadSystemConfig(dir.file("none.xml"), dir.path(), {"C:\\"}, record, view);
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(record.ResSize, 2048u);
    EXPECT_TRUE(record.Disk.isEmpty() && record.Picture.isEmpty());
    EXPECT_FALSE(WriteSystemConfig(dir.file("none.xml"), record, view));
    EXPECT_FALSE(QFile::exists(dir.file("none.xml")));
}

TEST_F(SystemConfigFileTest, SpliterAndLanguageEdges) {
    const std::tuple<const char*, const char*, int, int> cases[] = {
        {"0", "2", 4, 1}, {"-3", "15", 4, 14}, {"9", "16", 9, 0}, {"4", "0", 4, 0}};
    for (auto [spliter, cursel, wantSpliter, wantLanguage] : cases) {
        QByteArray xml = ShippedSettings();
        xml.replace("<PreviewWndSpliter>4<", QByteArray("<PreviewWndSpliter>") + spliter + "<");
        xml.replace("cursel=\"2\"", QByteArray("cursel=\"") + cursel + "\"");
        view = AppViewSettings();
        Read(xml);
        EXPECT_EQ(view.PreviewWndSpliter, wantSpliter) << spliter;
        EXPECT_EQ(view.m_nLanguage, wantLanguage) << cursel;  // out of range keeps the built-in
    }
}

TEST_F(SystemConfigFileTest, WriterChangesOnlyWhatItOwns) {
    QByteArray xml = ShippedSettings();
    xml.replace("<Config>", "<Config>\n\t<!-- kept -->\n\t<Other a=\"1\">x &amp; y</Other>");
    Read(xml);
    WriteAll(path, xml);  // the reader filled the folders; start from the file as shipped
    record.SwitchTime = 45;
    record.AlarmLogSaved = 7;   // not the writer's: stays 20 in the file
    record.ConnectionTime = 10; // not the writer's
    view.m_nLanguage = 2;
    record.Picture = "P & Q";
    ASSERT_TRUE(WriteSystemConfig(path, record, view));
    QByteArray expected = xml;
    expected.replace("<SwitchTime>30<", "<SwitchTime>45<");
    expected.replace("cursel=\"2\"", "cursel=\"3\"");
    expected.replace("<Picture></Picture>", "<Picture>P &amp; Q</Picture>");
    expected.replace("<DownRecord></DownRecord>", ("<DownRecord>" + record.DownRecord + "</DownRecord>").toUtf8());
    expected.replace("<RecordCut></RecordCut>", ("<RecordCut>" + record.RecordCut + "</RecordCut>").toUtf8());
    EXPECT_EQ(ReadAll(path), expected);
}

// A save puts back what the file lacks, where the shipped file keeps it, so the next start reads
// it; a missing item whose value the settings page has not given yet stays out.
TEST_F(SystemConfigFileTest, WriterAddsWhatTheFileLacks) {
    QByteArray xml = ShippedSettings();
    xml.replace("<PopupAlarmWnd>0</PopupAlarmWnd>", "");
    xml.replace(" Interval=\"0\"", "");
    xml.replace("<Disk>C</Disk>", "");
    xml.replace("<NormalRecSaved>30</NormalRecSaved>", "");
    const QByteArray lacking = xml;
    Read(xml);
    ASSERT_TRUE(record.Unusable("NormalRecSaved"));
    record.PopupAlarmWnd = 0;
    record.Interval = 12;
    ASSERT_TRUE(WriteSystemConfig(path, record, view));
    SystemConfigRecord again;
    AppViewSettings againView;
    EXPECT_EQ(ReadSystemConfig(path, dir.path(), {"C:\\", "D:\\"}, again, againView).missing, QStringList());
    EXPECT_EQ(again.PopupAlarmWnd, 0);
    EXPECT_EQ(again.Interval, 12);
    EXPECT_EQ(again.Disk, "C");
    EXPECT_TRUE(again.Unusable("NormalRecSaved") && again.Unusable("NormalRecSaved")->missing);
    const QByteArray written = ReadAll(path);
    EXPECT_LT(written.indexOf("<Disk>C</Disk>"), written.indexOf("</RecordConfig>"));
    EXPECT_GT(written.indexOf("<Disk>C</Disk>"), written.indexOf("<RecordConfig>"));

    // The page's save gives the days to keep: now they are written too.
    record.unusable.clear();
    record.NormalRecSaved = 14;
    WriteAll(path, lacking);
    ASSERT_TRUE(WriteSystemConfig(path, record, view, true));
    again = SystemConfigRecord();
    ReadSystemConfig(path, dir.path(), {"C:\\", "D:\\"}, again, againView);
    EXPECT_EQ(again.NormalRecSaved, 14);
    EXPECT_TRUE(again.unusable.empty());
}

// Every record disk and folder is made below the letters' folders; of those only the shipped C
// beside the program is made itself. E's folder lies on an archive disk not mounted: nothing is
// made there, or it would land on the disk below.
TEST(RecordFoldersTest, EveryDiskAndFolderBelowTheLettersFoldersThatAreThere) {
    TempProgramDir dir;
    WriteAll(dir.file("Drives.ini"),
             QStringLiteral("[Drives]\nC=%1C\nD=%1D\nE=%1archive/vantrel\n").arg(dir.path()).toUtf8());
    ReloadDriveMap();
    ASSERT_TRUE(QDir().mkdir(dir.path() + "D"));
    ASSERT_TRUE(QDir().mkdir(dir.path() + "archive"));
    CVantrelApp app;
    app.m_sysConfig.Disk = "CDE";
    app.m_sysConfig.Picture = dir.path() + "pics/a/b";
    app.m_sysConfig.RecordCut = "D:\\clips\\x";
    app.m_sysConfig.DownRecord = "E:\\downloads";
    app.CreateRecordFolders();
    for (const char* sub : {"C/VOV/Record/Normal", "C/VOV/Record/Alarm", "D/VOV/Record/Normal", "D/VOV/Record/Alarm",
                            "pics/a/b", "D/clips/x"})
        EXPECT_TRUE(QDir(dir.path() + sub).exists()) << sub;
    EXPECT_TRUE(QDir(dir.path() + "archive").isEmpty());
    ReloadDriveMap();
}

// A file the program owns that a crash cut short is kept under a dated name for the operator, and
// the reader goes on with its defaults; a missing or readable file is left where it is.
TEST_F(SystemConfigFileTest, CutFilesAreKeptAsideAndDefaultsUsed) {
    const QByteArray cut = ShippedSettings().left(300);
    WriteAll(path, cut);
    ASSERT_TRUE(ReplaceUnreadableSystemConfig(path));
    EXPECT_EQ(ReadAll(path), ShippedSettings());
    QStringList aside = QDir(dir.path()).entryList({"Systemcfg_20*.xml"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadAll(dir.file(aside[0])), cut);
    EXPECT_FALSE(ReplaceUnreadableSystemConfig(path));  // readable now
    EXPECT_FALSE(ReplaceUnreadableSystemConfig(dir.file("missing.xml")));

    WriteAll(dir.file("key"), "<ShortKeyElem><Snap Ctrl=\"Y\" Key=\"83\"/>");
    TKeyBoard keys;
    EXPECT_EQ(keys.LoadShortKeys(dir.file("key").toStdString()), 0);
    EXPECT_FALSE(QFile::exists(dir.file("key")));
    EXPECT_EQ(QDir(dir.path()).entryList({"key_20*"}, QDir::Files).size(), 1);

    WriteAll(dir.file("TaskConfig.xml"), "<TimingTask><ircut enable=\"1\" starttime=\"18:00\"");
    TaskConfig task;
    EXPECT_FALSE(task.Load(dir.file("TaskConfig.xml").toStdString()));
    EXPECT_EQ(task.enabled, 0);
    EXPECT_FALSE(QFile::exists(dir.file("TaskConfig.xml")));
    EXPECT_EQ(QDir(dir.path()).entryList({"TaskConfig_20*.xml"}, QDir::Files).size(), 1);
}
