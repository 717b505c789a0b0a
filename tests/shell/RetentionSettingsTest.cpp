// Days to keep as the settings file holds them, read by the program's reader and handed to the
// disk server's clean-up over day folders on disk: only a number within the settings page's
// bounds deletes anything; anything else keeps every recording of its kind, is listed to be told,
// and stays in the file as the operator wrote it.
#include "common/FileBytes.h"
#include "devices/RecordTree.h"
#include "devices/TDiskServer.h"
#include "shell/startup/SystemConfigFile.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

QByteArray ShippedSettings() { return ReadAll(QStringLiteral(VANTREL_SOURCE_DIR "/data/Systemcfg.xml")); }

// The shipped file with the four days-to-keep items set to text, or left out when text is null.
QByteArray SettingsWithDays(const char* text) {
    QByteArray xml = ShippedSettings();
    for (const char* name : {"NormalRecSaved", "AlarmRecSaved", "AlarmLogSaved", "OperateLogSaved"}) {
        const QByteArray open = QByteArray("<") + name + ">";
        const QByteArray close = QByteArray("</") + name + ">";
        const int at = xml.indexOf(open);
        const int end = xml.indexOf(close, at) + close.size();
        xml.replace(at, end - at, text ? open + text + close : QByteArray());
    }
    return xml;
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

}  // namespace

TEST(RetentionSettingsTest, OnlyDaysWithinThePagesBoundsDeleteRecordings) {
    struct Case {
        const char* text;  // null: the elements are missing
        bool usable;
        bool oldDayGoes;  // the day 40 days back
    } cases[] = {
        {"30", true, true},       {" 30 ", true, true},    {"36500", true, false}, {"0", false, false},
        {"-1", false, false},     {"3O", false, false},    {"abc", false, false},  {"", false, false},
        {nullptr, false, false},  {"36501", false, false}, {"99999999999", false, false},
    };
    const QDateTime now(QDate(2024, 6, 15), QTime(12, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        RecordTree tree(QStringLiteral("C"));
        const QString settings = tree.file("Systemcfg.xml");
        WriteAll(settings, SettingsWithDays(c.text));
        SystemConfigRecord record;
        AppViewSettings view;
        ASSERT_TRUE(ReadSystemConfig(settings, tree.path(), {"C:\\"}, record, view).loaded);

        for (const char* name : {"NormalRecSaved", "AlarmRecSaved", "AlarmLogSaved", "OperateLogSaved"}) {
            const UnusableSetting* unusable = record.Unusable(QLatin1String(name));
            EXPECT_EQ(unusable == nullptr, c.usable) << name;
            if (unusable) EXPECT_EQ(*unusable, (UnusableSetting{name, c.text ? QString(c.text) : QString(), !c.text}));
        }
        // A log row purge keeps every row at 0 days.
        if (!c.usable) EXPECT_TRUE(record.AlarmLogSaved == 0 && record.OperateLogSaved == 0);

        QStringList days;
        for (const char* kind : {"Normal", "Alarm"})
            for (int back : {1, 2, 40}) {
                days << tree.dayFolder('C', kind, "Gate(1.2.3.4_554)", now.date().addDays(-back).toString("yyyy_MM_dd"));
                ASSERT_TRUE(QDir().mkpath(days.back()));
            }
        TDiskServer server;
        server.SetFreeSpaceFn([](QChar) { return uint64_t(100000); });
        server.OnRecordOptionsChanged(record.DiskOptions(), 0);
        server.SetClock([now] { return now; });
        server.CleanupExpired(1);
        server.CleanupExpired(2);
        for (const QString& day : days) {
            const bool old = day.endsWith(now.date().addDays(-40).toString("yyyy_MM_dd"));
            EXPECT_EQ(QFileInfo::exists(day), !(old && c.oldDayGoes)) << day.toStdString();
        }

        // The exit's save leaves what could not be used as the operator wrote it.
        if (c.text && !c.usable) {
            ASSERT_TRUE(WriteSystemConfig(settings, record, view));
            EXPECT_TRUE(ReadAll(settings).contains(QByteArray("<NormalRecSaved>") + c.text + "</NormalRecSaved>"));
        }
    }
}

// A value the page would refuse keeps a restored or staged settings file out, named in the reason.
TEST(RetentionSettingsTest, ARestoredSettingsFileIsCheckedAgainstThePagesBounds) {
    TempProgramDir dir;
    const QString path = dir.file("Systemcfg.xml");
    struct Case {
        QByteArray from, to;
        const char* why;  // empty: taken
    } cases[] = {
        {"", "", ""},
        {"<NormalRecSaved>30<", "<NormalRecSaved>0<", "\"0\" for NormalRecSaved, outside 1 to 36500"},
        {"<AlarmRecSaved>60<", "<AlarmRecSaved>3O<", "\"3O\" for AlarmRecSaved"},
        {"<OperateLogSaved>30<", "<OperateLogSaved>36501<", "\"36501\" for OperateLogSaved"},
        {"<SwitchTime>30<", "<SwitchTime>0<", "\"0\" for SwitchTime, outside 10 to 60"},
        {"<ProcDiskFull>0<", "<ProcDiskFull>2<", "\"2\" for ProcDiskFull"},
    };
    for (const Case& c : cases) {
        QByteArray xml = ShippedSettings();
        if (!c.from.isEmpty()) xml.replace(c.from, c.to);
        WriteAll(path, xml);
        QString why;
        EXPECT_EQ(IsProgramSettingsFile(path, &why), *c.why == '\0') << c.to.constData();
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    }
}

TEST(RetentionSettingsTest, BoundedNumbersReadOnlyWhatTheyMean) {
    const std::tuple<const char*, std::optional<int>> cases[] = {
        {"30", 30},  {" 30\n", 30}, {"+7", 7},           {"1", 1},         {"36500", 36500},
        {"0", {}},   {"-1", {}},    {"3O", {}},          {"abc", {}},      {"", {}},
        {"3 0", {}}, {"-", {}},     {"36501", {}},       {"99999999999", {}}, {"00000000030", {}},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseBoundedConfigNumber(text, 1, 36500), value) << text;
}
