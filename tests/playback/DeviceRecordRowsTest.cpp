// The device search's query and list rows: day bounds on the device's clock in two time zones,
// the 200-row cap, and the column texts every source's rows show.
#include "common/TzScope.h"
#include "playback/DeviceRecordRows.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

#include <cstring>

using namespace quaylet;

namespace {

// Stands in for the language table: the text shows the code that was asked for, so a test can
// check which texts are chosen without loading a translation.
QString FakeText(int code) { return QStringLiteral("T%1").arg(code); }

TEST(DeviceRecordRows, TheDayIsAskedOnTheDevicesClockAndComesBackAsRealInstants) {
    struct ZoneCase {
        const char* zone;
        int year, month, day;
        // What is added to local time to reach UTC, so zones east of Greenwich are negative:
        // Shanghai, eight hours ahead, has -480.
        int bias;                 // minutes, daylight saving included
        std::uint32_t wireStart;  // the day's 00:00:00 counted as if it were UTC
    };
    const ZoneCase cases[] = {
        {"Asia/Shanghai", 2024, 3, 5, -480, 1709596800},
        {"America/New_York", 2024, 7, 4, 240, 1720051200},
        {"America/New_York", 2024, 1, 15, 300, 1705276800},
    };
    for (const ZoneCase& c : cases) {
        // Has to be set before LocalDayBounds and TimeZoneBiasMinutes, which work in the zone in
        // force.
        TzScope zone(c.zone);
        const LocalDay day = LocalDayBounds(c.year, c.month, c.day);
        const int bias = TimeZoneBiasMinutes(day.start);
        EXPECT_EQ(bias, c.bias) << c.zone;
        const RecordFileQuery query = DeviceDayQuery(0, day, bias);
        EXPECT_EQ(query.recordType, 7);
        // The query carries the device's wall clock read as UTC, not the real instant. For
        // Shanghai local midnight is really 1709596800 - 480 * 60 = 1709568000, yet the device is
        // asked for 1709596800.
        EXPECT_EQ(query.start, c.wireStart) << c.zone;
        // The end is inclusive: 86399 seconds after midnight is 23:59:59, so the next day's first
        // second is not asked for.
        EXPECT_EQ(query.end, c.wireStart + 86399) << c.zone;

        RecordFileResult result{};
        result.start = query.start;
        result.end = query.start + 60;
        std::strcpy(result.name, "ch2_0.avi");
        // Takes the same bias as the query, because the answer's times are on the device's clock
        // too. Adding bias * 60 turns them back into real instants; a different bias here would
        // shift every row.
        const auto entries = DeviceEntries(&result, 1, QStringLiteral("NVR"), 10, bias);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].start, day.start) << "local midnight, as a real instant";
        EXPECT_EQ(entries[0].displayName, QStringLiteral("NVR_2_%1%2%3_000000")
                                              .arg(c.year)
                                              .arg(c.month, 2, 10, QLatin1Char('0'))
                                              .arg(c.day, 2, 10, QLatin1Char('0')));
        const QStringList columns = FileListColumns(entries[0], &FakeText);
        EXPECT_EQ(columns[3], QStringLiteral("%1-%2-%3 00:00:00")
                                  .arg(c.year)
                                  .arg(c.month, 2, 10, QLatin1Char('0'))
                                  .arg(c.day, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(ReadLocalTimeText(columns[3]), day.start) << "the double click reads the column back";
    }
}

TEST(DeviceRecordRows, ADeviceSearchListsAtMost200EntriesInItsOrder) {
    // The vector zero-fills its elements, so fields not set below are 0.
    std::vector<RecordFileResult> results(250);
    for (int i = 0; i < 250; ++i) {
        results[i].recordType = 2;
        results[i].size = 1000;  // one size: the names still differ
        // Starts lie one hour apart. The shown name carries the start to the second, which is what
        // keeps rows of equal size apart.
        results[i].start = 3600 * i;
        std::snprintf(results[i].name, sizeof results[i].name, "f%d.avi", i);
    }
    const auto entries = DeviceEntries(results.data(), 250, QStringLiteral("Gate"), 10, 0);
    // The first 200 are kept and the rest dropped, so the last row is item 199, not 249.
    ASSERT_EQ(entries.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(entries[i].index, std::uint32_t(i));
    const nvr::RemoteFileEntry& last = entries.back();
    EXPECT_NE(entries[0].displayName, entries[1].displayName);
    // Formatted in the zone the test runs in, as the shown name is, so the expectation holds on
    // any machine. With a bias of 0 the start stays 3600 * 199 = 716400.
    const QString startOfLast = QDateTime::fromSecsSinceEpoch(3600 * 199).toString(QStringLiteral("yyyyMMdd_HHmmss"));
    EXPECT_EQ(last.displayName, QStringLiteral("Gate_2_") + startOfLast);
    EXPECT_EQ(last.fileName, QStringLiteral("f199.avi"));
    EXPECT_EQ(last.channel, 2u);
    EXPECT_EQ(last.sourceCode, nvr::kDeviceFileSource);
    EXPECT_EQ(last.sourceKind, nvr::kAccessDevice);
    // A negative count gives an empty list, although the array behind the pointer holds results.
    EXPECT_TRUE(DeviceEntries(results.data(), -1, QStringLiteral("Gate"), 0, 0).empty());
}

TEST(DeviceRecordRows, ColumnTwoNamesTheRecordKindAndItsSource) {
    struct KindCase {
        std::uint32_t sourceKind;
        std::uint32_t recordType;
        const char* text;
    };
    // The text before the bracket follows the record type, the one inside it the source: 10100 for
    // a local file, 10099 for the other three. Type 7 matches no kind and leaves the column empty,
    // without a bracket.
    const KindCase cases[] = {
        {nvr::kAccessDevice, 1, "T10014(T10099)"}, {nvr::kPcNvr, 5, "T10013(T10099)"},
        {nvr::kLinuxNvr, 2, "T10012(T10099)"},     {nvr::kLocalFile, 19, "T10014(T10100)"},
        {nvr::kPcNvr, 7, ""},
    };
    for (const KindCase& c : cases) {
        nvr::RemoteFileEntry entry;
        entry.sourceKind = c.sourceKind;
        entry.recordType = c.recordType;
        EXPECT_EQ(FileListColumns(entry, &FakeText)[2], QString::fromLatin1(c.text)) << c.sourceKind << '/' << c.recordType;
    }
    nvr::RemoteFileEntry entry;
    // 1.5 * 1024 * 1024 bytes; the column counts in binary megabytes.
    entry.size = 1572864;
    entry.sourceCode = 100010;
    entry.index = 7;
    const QStringList columns = FileListColumns(entry, &FakeText);
    ASSERT_EQ(columns.size(), 9);
    EXPECT_EQ(columns[5], QStringLiteral("1.5 MB"));
    EXPECT_EQ(columns[7], QStringLiteral("100010"));
    EXPECT_EQ(columns[8], QStringLiteral("7"));
}

TEST(DeviceRecordRows, RecordTypeChoicesDifferByRoad) {
    // Only the alarm choice has the same number on both roads. The others must go through the
    // function of their own road: "all" is 7 for a device and 19 for the record server.
    const int device[] = {7, 2, 1}, nvrTypes[] = {19, 2, 5};  // all, alarm, timed as the record server lists them
    for (int choice = 0; choice < 3; ++choice) {
        EXPECT_EQ(DeviceRecordType(choice), device[choice]);
        EXPECT_EQ(NvrRecordType(choice), nvrTypes[choice]);
    }
}

}  // namespace
