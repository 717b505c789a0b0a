#pragma once
// The plan and schedule editors against a real configuration database and the installation of
// the page tests, with the main frame's two maps standing behind the editors' hooks: read from
// the Trigger and TimeSchedule rows as the main frame reads them at start.
#include "PageTestSupport.h"

#include "config/schedules/PlanRecords.h"
#include "devices/TLogServer.h"
#include "foundation/DbAccess.h"
#include "trees/DialogSeams.h"

#include <map>

class PlanEditorTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // The skin the build draws: the editors' pictures, the balls and the check-all header.
        ASSERT_TRUE(QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/Skin"), programDir.file("Skin")));
        LogServer().StartLogSrvr();
        LoadMaps();
        // The hooks capture this fixture, so TearDown must reset them before it is destroyed.
        PlanMapHooks& hooks = GetPlanMapHooks();
        hooks.getAlarmLinkage = [this](int id, _ALARM_LINKAGE& plan) { return Get(plans, id, plan); };
        hooks.setAlarmLinkage = [this](int id, const _ALARM_LINKAGE& plan) { return Set(plans, id, plan); };
        hooks.getSchedule = [this](int id, _UNIT_SCHEDULE& schedule) { return Get(schedules, id, schedule); };
        hooks.setSchedule = [this](int id, const _UNIT_SCHEDULE& schedule) { return Set(schedules, id, schedule); };
        // The count check comes first because operator[] on a missing ID would add an empty
        // schedule to the map.
        hooks.scheduleName = [this](int id) { return schedules.count(id) ? schedules[id].Name : QString(); };
    }
    void TearDown() override {
        ResetPlanMapHooks();
        SetTreeDialogRunner({});
        LogServer().StopLogSrvr();
        PageTest::TearDown();
    }

    // Clears both maps first, so a second call replaces their content with what the tables hold
    // then.
    void LoadMaps() {
        plans.clear();
        schedules.clear();
        // The order fixes the meaning of the first Slots index: 0 is Sunday and 6 is Saturday.
        static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        for (Recordset r = OpenRecordset("SELECT * FROM [TimeSchedule] order by ID asc"); !r.IsEOF(); r.MoveNext()) {
            _UNIT_SCHEDULE s;
            s.ID = VariantToInt(r.Field("ID"));
            s.Name = VariantToString(r.Field("Name"));
            for (int d = 0; d < 7; ++d) ParseScheduleDay(VariantToString(r.Field(days[d])), s.Slots[d]);
            schedules[s.ID] = s;
        }
        for (Recordset r = OpenRecordset("SELECT * FROM [Trigger] order by ID asc"); !r.IsEOF(); r.MoveNext()) {
            _ALARM_LINKAGE p;
            p.ID = VariantToInt(r.Field("ID"));
            p.Name = VariantToString(r.Field("Name"));
            p.AlarmSound = VariantToInt(r.Field("AlarmSound"));
            p.SoundType = VariantToInt(r.Field("SoundType"));
            p.AlarmSoundFile = VariantToString(r.Field("AlarmSoundFile"));
            p.RingTime = VariantToInt(r.Field("RingTime"));
            p.AlarmRec = VariantToInt(r.Field("AlarmRec"));
            p.AlarmRecTime = VariantToInt(r.Field("AlarmRecTime"));
            p.AlarmPreview = VariantToInt(r.Field("AlarmPreview"));
            p.AlarmWrite = VariantToInt(r.Field("AlarmWrite"));
            p.AlarmMap = VariantToInt(r.Field("AlarmMap"));
            p.Preset = VariantToInt(r.Field("Preset"));
            plans[p.ID] = p;
        }
    }
    // Hands out a copy, so an editor's changes reach the map only through the set hook. An unknown
    // ID gives 0 and leaves out untouched.
    template <class Map, class Record>
    static int Get(const Map& map, int id, Record& out) {
        auto it = map.find(id);
        if (it == map.end()) return 0;
        out = it->second;
        return 1;
    }
    // Replaces an existing record only; an unknown ID gives 0 and is not added.
    template <class Map, class Record>
    static int Set(Map& map, int id, const Record& in) {
        auto it = map.find(id);
        if (it == map.end()) return 0;
        it->second = in;
        return 1;
    }

    // Every row of a table as one text, to prove that a refused save wrote nothing.
    QString Dump(const char* table) {
        // Sorting by the first column makes two dumps of unchanged rows equal, and the bar after
        // each value keeps "ab", "c" apart from "a", "bc".
        QString text;
        for (Recordset r = OpenRecordset(QStringLiteral("SELECT * FROM [%1] order by 1").arg(table)); !r.IsEOF();
             r.MoveNext())
            for (const QString& column : r.Columns()) text += VariantToString(r.Field(column)) + u'|';
        return text;
    }
    int SavedLogRows(int eventCode) {
        // The server is stopped before the rows are counted and started again so that the test can
        // go on logging. The trailing % in the query lets the detail continue after the event
        // text.
        LogServer().StopLogSrvr();
        LogServer().StartLogSrvr();
        return GetRecordCount("select * from Log where LogType=1 and LogSubType=10003 and DETAIL like ?",
                              {ConfigPageEventText(eventCode) + "%"});
    }

    std::map<int, _ALARM_LINKAGE> plans;
    std::map<int, _UNIT_SCHEDULE> schedules;
};
