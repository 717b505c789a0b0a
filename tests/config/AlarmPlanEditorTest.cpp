// The alarm-linkage plan editor against a real database: the list of the plans the main frame
// holds, the list values, what a save stores in the row and in the main frame, refusals, a
// refused write, and the sound file's browse and test.
#include "PlanEditorSupport.h"

#include "config/schedules/TAlarmScheduleDlg.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

// Tests build the dialog through Open() rather than in SetUp, so each can first change the plans
// map or make the table refuse updates. F() dereferences that dialog, so Open() has to come before
// it. A test then sets the controls directly, calls the dialog's handlers, and compares three
// places: the Trigger row through Stored(), the plan in the map, and the messages gathered in
// boxes, notices and errors. Sounds are recorded in played instead of being heard.
class AlarmPlanEditor : public PlanEditorTest {
protected:
    void SetUp() override {
        PlanEditorTest::SetUp();
        // The player is set on the class, not on one dialog, so it is in force before Open() and
        // for every dialog a test builds. It captures this, which is why TearDown has to remove
        // it.
        TAlarmScheduleDlg::SetTestSoundPlayer([this](const QString& file) { played.append(file); });
    }
    void TearDown() override {
        // The dialog is destroyed while the base fixture still stands. The player is then replaced
        // by an empty function, because the lambda would otherwise keep pointing at a fixture that
        // no longer exists.
        dialog.reset();
        TAlarmScheduleDlg::SetTestSoundPlayer({});
        PlanEditorTest::TearDown();
    }
    void Open() {
        // A second Open() builds the new dialog before the assignment destroys the old one, so for
        // a moment both exist.
        dialog = std::make_unique<TAlarmScheduleDlg>();
        dialog->show();
    }
    const TAlarmScheduleDlg::Fields& F() { return dialog->Controls(); }
    QString Stored(int id, const char* column) { return Field("Trigger", column, "ID", id); }
    // Joins one column's text from the top row down, so a single string comparison checks the
    // number of rows, their order and their content. It reads hidden columns as well.
    QString Column(int column) {
        QStringList texts;
        for (int row = 0; row < F().list->topLevelItemCount(); ++row) texts << F().list->topLevelItem(row)->text(column);
        return texts.join(u',');
    }

    std::unique_ptr<TAlarmScheduleDlg> dialog;
    QStringList played;
};

TEST_F(AlarmPlanEditor, ListsThePlansTheMainFrameHolds) {
    // Two of the fifteen plans leave the map before the dialog opens. Column 0 must then count 1
    // to 13 without a gap, while hidden column 1 keeps the real IDs and skips 3 and 7.
    plans.erase(3);
    plans.erase(7);
    Open();
    EXPECT_EQ(Column(0), "1,2,3,4,5,6,7,8,9,10,11,12,13");
    EXPECT_EQ(Column(1), "1,2,4,5,6,8,9,10,11,12,13,14,15");
    EXPECT_TRUE(F().list->isColumnHidden(1));
    EXPECT_EQ(F().name->text(), "Linkage plan 1");
    // The argument is a row counted from 0, not a plan ID: with plan 3 gone, row 2 holds plan 4.
    dialog->OnPlanListClick(2);
    EXPECT_EQ(F().name->text(), "Linkage plan 4");

    // No plan at all: an empty list and a save that does nothing.
    dialog.reset();
    plans.clear();
    Open();
    EXPECT_EQ(F().list->topLevelItemCount(), 0);
    const QString before = Dump("Trigger");
    EXPECT_FALSE(dialog->OnSavePlan());
    EXPECT_EQ(Dump("Trigger"), before);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AlarmPlanEditor, ListsSelectByValue) {
    // Both texts are comma-separated entries that begin with a number. Expected indexes and values
    // are worked out from them, so the test follows whatever entries the language text holds.
    const QStringList rings = GetLangText(10619).split(u',');
    const QStringList records = GetLangText(10620).split(u',');
    // With more than two entries, rings[1] is never the last one, so the second and third cases
    // test different ring positions.
    ASSERT_GT(rings.size(), 2);
    struct Case {
        int ringTime, recordTime;
        int ringIndex, recordIndex;
    };
    const Case cases[] = {
        {7, 4, 0, 0},                                                             // no such value: entry 0
        {LeadingInt(rings.last()), LeadingInt(records.last()), int(rings.size()) - 1, int(records.size()) - 1},
        {LeadingInt(rings[1]), LeadingInt(records[1]), 1, 1},
    };
    for (const Case& c : cases) {
        // Only the map is changed, before Open(), so the dialog has to take the values from there
        // and the row changes only through the save.
        plans[2].RingTime = c.ringTime;
        plans[2].AlarmRecTime = c.recordTime;
        // Both switches are on because a time whose box is off is stored as 5 whatever entry is
        // selected, as SaveOutcomes expects. The entry's own value would then never reach the row.
        plans[2].AlarmSound = 1;
        plans[2].AlarmRec = 1;
        Open();
        dialog->OnPlanListClick(1);
        EXPECT_EQ(F().ringTime->currentIndex(), c.ringIndex) << c.ringTime;
        EXPECT_EQ(F().recordTime->currentIndex(), c.recordIndex) << c.recordTime;
        // Saved untouched, the row gets the value of the entry shown.
        EXPECT_TRUE(dialog->OnSavePlan());
        EXPECT_EQ(Stored(2, "RingTime"), QString::number(LeadingInt(rings[c.ringIndex])));
        EXPECT_EQ(Stored(2, "AlarmRecTime"), QString::number(LeadingInt(records[c.recordIndex])));
    }
}

TEST_F(AlarmPlanEditor, SaveOutcomes) {
    // 12 + 980 + 6 gives 998 characters, with a single and a double quote near the end, so both
    // truncation and broken quoting would show in the stored path.
    const QString longPath = "/var/sounds/" + QString(980, u'a') + "'\".wav";
    struct Case {
        const char* what;
        bool sound, record;
        QString file;
        int ringIndex, recordIndex;
        QString presetText;  // typed into the preset list after selecting entry 3
        // row: SoundType, RingTime, AlarmRecTime, Preset; plan in memory: sound file
        int soundType, ringTime, recordTime, preset;
        QString memoryFile;
    };
    // With a box off its time is stored as 5: "sound off" selects entry 2 and still gets 5, while
    // "sound on, no file" gets 30 from the same entry. SoundType is 0 only for sound on without a
    // file. A typed "128" is stored as 128, but "fast" is no number, so the preset stays at 3, the
    // entry selected before typing.
    const Case cases[] = {
        {"sound off", false, false, "/s/a.wav", 2, 2, "3", 1, 5, 5, 3, ""},
        {"sound on, no file", true, true, "", 2, 1, "3", 0, 30, 10, 3, ""},
        {"sound on, long path", true, false, longPath, 1, 3, "128", 1, 10, 5, 128, longPath},
        {"typed preset that is no entry", true, true, "/s/b.wav", 0, 0, "fast", 1, 5, 5, 3, "/s/b.wav"},
    };
    // The two values differ, so a save that wrote a constant or swapped the columns would fail.
    // They are set before the plan is loaded, since the save is expected to carry them over from
    // there.
    plans[4].AlarmMap = 1;
    plans[4].AlarmWrite = 0;
    Open();
    dialog->OnPlanListClick(3);
    for (const Case& c : cases) {
        F().sound->setChecked(c.sound);
        F().record->setChecked(c.record);
        F().soundFile->setText(c.file);
        F().ringTime->setCurrentIndex(c.ringIndex);
        F().recordTime->setCurrentIndex(c.recordIndex);
        // The entry is selected first and the text typed afterwards; the other way round,
        // selecting would overwrite the typed text.
        F().preset->setCurrentIndex(3);
        F().preset->setEditText(c.presetText);
        F().popup->setChecked(true);
        // A failed save must end the test here, otherwise the checks below would compare the row
        // left by the previous case.
        ASSERT_TRUE(dialog->OnSavePlan()) << c.what;
        EXPECT_EQ(Stored(4, "SoundType"), QString::number(c.soundType)) << c.what;
        EXPECT_EQ(Stored(4, "RingTime"), QString::number(c.ringTime)) << c.what;
        EXPECT_EQ(Stored(4, "AlarmRecTime"), QString::number(c.recordTime)) << c.what;
        EXPECT_EQ(Stored(4, "Preset"), QString::number(c.preset)) << c.what;
        EXPECT_EQ(Stored(4, "AlarmSoundFile"), c.file) << c.what;  // the field's text, always
        // The hidden boxes carry the loaded plan's values.
        EXPECT_EQ(Stored(4, "AlarmMap"), "1");
        EXPECT_EQ(Stored(4, "AlarmWrite"), "0");
        EXPECT_EQ(Stored(4, "AlarmPreview"), "1");
        const _ALARM_LINKAGE& plan = plans[4];
        // Memory and row may differ: with the sound off the row keeps "/s/a.wav" while the plan in
        // the map has an empty file.
        EXPECT_EQ(plan.AlarmSoundFile, c.memoryFile) << c.what;
        EXPECT_EQ(plan.SoundType, c.soundType) << c.what;
        EXPECT_EQ(plan.RingTime, c.ringTime) << c.what;
        EXPECT_EQ(plan.Preset, c.preset) << c.what;
        EXPECT_EQ(plan.AlarmMap, 1);
        EXPECT_EQ(plan.AlarmWrite, 0);
        if (c.file == longPath) {  // reloaded, the plan shows the whole path again
            // Going to another row and back makes the dialog fill the field from the plan again,
            // instead of leaving the text the test put there.
            dialog->OnPlanListClick(0);
            dialog->OnPlanListClick(3);
            EXPECT_EQ(F().soundFile->text(), longPath);
        }
    }
    // Four cases, four notices and four log rows: each save reports itself exactly once.
    EXPECT_EQ(notices.size(), 4);
    // The notice says which plan was saved, as the log entry does.
    EXPECT_EQ(notices.first(), QStringLiteral("Alarm linkage plan saved: ") + plans[4].Name);
    EXPECT_EQ(SavedLogRows(10109), 4);
}

TEST_F(AlarmPlanEditor, NameRefusalsAndRenames) {
    const QString dupe = QStringLiteral("Plan name \u201CLinkage plan 1\u201D\nThis name is already in use.");
    struct Case {
        QString name;
        QString message;  // empty: stored
        QString nameAfter;
    };
    // The cases run in order on plan 2 and build on each other. The duplicate puts the field back
    // to "Linkage plan 2", while the other refusals leave the typed text to be corrected. "LINKAGE
    // PLAN 1" is accepted beside "Linkage plan 1", so the comparison is case-sensitive, and its
    // second save works only if a plan is not compared with itself.
    const Case cases[] = {
        {"", GetLangText(10740), ""},
        {"Door*plan", GetLangText(10741) + GetLangText(10701), "Door*plan"},
        {QString(33, u'p'), GetLangText(11127), QString(33, u'p')},
        {"Linkage plan 1", dupe, "Linkage plan 2"},
        {"LINKAGE PLAN 1", "", "LINKAGE PLAN 1"},
        {"LINKAGE PLAN 1", "", "LINKAGE PLAN 1"},  // its own current name
        {"x'); delete from Trigger;--", GetLangText(10741) + GetLangText(10701), "x'); delete from Trigger;--"},
        {"Gate \"north\" - 2", "", "Gate \"north\" - 2"},
    };
    Open();
    // QLineEdit cuts text that is longer than its limit. Raising the limit lets all 33 characters
    // reach the length check in the save.
    F().name->setMaxLength(40);
    dialog->OnPlanListClick(1);
    for (const Case& c : cases) {
        boxes.clear();
        const QString before = Dump("Trigger");
        F().name->setText(c.name);
        EXPECT_EQ(dialog->OnSavePlan(), c.message.isEmpty()) << c.name.toStdString();
        EXPECT_EQ(boxes, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name.toStdString();
        EXPECT_EQ(F().name->text(), c.nameAfter);
        if (!c.message.isEmpty()) EXPECT_EQ(Dump("Trigger"), before) << c.name.toStdString();
    }
    EXPECT_EQ(Stored(2, "Name"), "Gate \"north\" - 2");
    EXPECT_EQ(plans[2].Name, "Gate \"north\" - 2");
    EXPECT_EQ(F().list->topLevelItem(1)->text(2), plans[2].Name);
    // All fifteen rows are still there, so the name containing a delete statement was handled as
    // plain text.
    EXPECT_EQ(GetRecordCount("select * from Trigger"), 15);

    // Beside the rows: nothing selected, the next save does nothing.
    dialog->OnPlanListClick(-1);
    F().name->setText("Other");
    EXPECT_FALSE(dialog->OnSavePlan());
    EXPECT_EQ(Stored(2, "Name"), "Gate \"north\" - 2");
}

TEST_F(AlarmPlanEditor, RefusedWriteLeavesMapListLogAndNoticeAsTheyWere) {
    RefuseUpdates("Trigger");
    // This is a copy, so it keeps the old values even if the save wrongly changes the plan in the
    // map. No row is clicked below: the dialog opens on its first plan.
    const _ALARM_LINKAGE before = plans[1];
    Open();
    F().name->setText("Never stored");
    F().record->setChecked(true);
    EXPECT_FALSE(dialog->OnSavePlan());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(plans[1].Name, before.Name);
    EXPECT_EQ(plans[1].AlarmRec, before.AlarmRec);
    EXPECT_EQ(F().list->topLevelItem(0)->text(2), "Linkage plan 1");
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(SavedLogRows(10109), 0);
}

TEST_F(AlarmPlanEditor, SoundFileBrowseAndTest) {
    Open();
    QString proposed;
    // The answer function takes the place of the file dialog. It records the path the editor
    // proposes and returns one with a space and single quotes, which must arrive in the field
    // unchanged.
    OpenFileDialog::SetAnswerFunction([&](const QString&, const QString& initial) {
        proposed = initial;
        return QStringLiteral("/media/alarm 'two'.wav");
    });
    dialog->OnBrowseSound();
    EXPECT_TRUE(proposed.endsWith("Sound/Alarm1.wav"));
    EXPECT_EQ(F().soundFile->text(), "/media/alarm 'two'.wav");
    dialog->OnTestSound();
    F().soundFile->clear();
    dialog->OnTestSound();
    // OnTestSound ran twice but only one file was played, so an empty field plays nothing.
    EXPECT_EQ(played, QStringList{"/media/alarm 'two'.wav"});

    F().record->setChecked(false);
    // The handler is called by hand after the box is set, so the check does not depend on which
    // signal the box is connected to.
    dialog->OnAlarmRecordCheck();
    EXPECT_FALSE(F().recordTime->isEnabled());
    F().record->setChecked(true);
    dialog->OnAlarmRecordCheck();
    EXPECT_TRUE(F().recordTime->isEnabled());
}
