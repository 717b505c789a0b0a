// The channel page as the operator uses it: loading a channel, the name checks, what a stored
// change does to the running channel, and the stream type applied to every channel.
#include "PageTestSupport.h"

#include "config/CChannelInfoDlg.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

// Each test hands a channel to the page with SetChannel, sets controls and calls OnModify or
// clicks the apply button. It then compares the ChannelMng row, the live channel object and its
// tree item with what was entered. Tests about streams and recording use a StreamingChannel, whose
// opens and recording members, together with Restarts() and toggled, show what the change did to a
// running channel. SetChannel has to come first, because it fills the controls the tests then
// change.
class ChannelPage : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // The page gets window as its parent, and Qt parents delete their children, so the fixture
        // keeps a plain pointer and has no TearDown of its own.
        page = new CChannelInfoDlg(&window);
        page->SetOwner(&owner);
    }
    const CChannelInfoDlg::Fields& F() { return page->Controls(); }
    QString Stored(int channelId, const char* column) { return Field("ChannelMng", column, "ChannelID", channelId); }
    CIDevice* FirstDvrChannel() { return m_cache->FindChannel(ids.firstDvrChannel); }

    CChannelInfoDlg* page = nullptr;
};

TEST_F(ChannelPage, LoadSelectsByPositionAndShowsLinkControlsOnlyForRecorderChannels) {
    // The row is changed directly and the test does not reload the channel, so the positions
    // expected below have to come from the database. Stream type 2 differs from the other two
    // values, which would expose a mix-up of columns.
    ASSERT_TRUE(ExecuteSQL("update ChannelMng set ChnLinkType = 1, StreamType = 2, ProtocolType = 1 where ChannelID = ?",
                           {ids.firstDvrChannel}));
    page->SetChannel(FirstDvrChannel());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(F().channelNo->text(), "1");
    EXPECT_EQ(F().name->text(), "Lobby 1");
    EXPECT_EQ(F().protocol->currentIndex(), 1);
    EXPECT_EQ(F().streamType->currentIndex(), 2);
    EXPECT_EQ(F().plans[CChannelInfoDlg::PLAN_MOTION]->currentText(), "Linkage plan 1");
    EXPECT_EQ(F().recSchedule->currentIndex(), 1);
    EXPECT_TRUE(F().rtspPort->isVisible());
    EXPECT_EQ(F().rtspPort->text(), "5541");
    EXPECT_EQ(F().linkType->currentIndex(), 1);

    // An IP camera's channel (link type 3) hides both and writes 3 back.
    ASSERT_TRUE(ExecuteSQL("update ChannelMng set ChnLinkType = 3 where ChannelID = ?", {ids.cameraChannel}));
    CIDevice* camera = m_cache->FindChannel(ids.cameraChannel);
    page->SetChannel(camera);
    EXPECT_FALSE(F().rtspPort->isVisible());
    EXPECT_FALSE(F().linkType->isVisible());
    EXPECT_TRUE(page->OnModify());
    EXPECT_EQ(Stored(ids.cameraChannel, "ChnLinkType"), "3");

    // Null is a valid argument: the page hides and its lists are emptied, so they have to be
    // filled for each channel rather than once.
    page->SetChannel(nullptr);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(F().recSchedule->count(), 0);
}

TEST_F(ChannelPage, NameChecks) {
    // The three-argument form of arg() fills all places in one pass, so a percent sign inside one
    // of the language texts is not taken for another place.
    const QString usedOnDevice =
        QStringLiteral("%1 %2\n%3").arg(GetLangText(10811), GetLangText(10390), GetLangText(10812));
    struct Case {
        QString name;
        QString message;  // empty: stored
    };
    // Accepted names stay in force for the next case: when "Lobby 1" is tried, the channel has
    // just been stored as "Annex 1". The length limit is tested on both sides, with 33 characters
    // refused and 32 stored.
    const Case cases[] = {
        {"", GetLangText(10813)},
        {"Lobby/1", GetLangText(10390) + GetLangText(10701)},
        {QString(33, u'c'), GetLangText(11127)},
        {"Lobby 2", usedOnDevice},       // another channel of the same device
        {"Annex 1", QString()},          // a channel of another device
        {"Lobby 1", QString()},          // its own name
        {QString(32, u'c'), QString()},
        {"Tab\tand \"quotes\"", QString()},
    };
    page->SetChannel(FirstDvrChannel());
    // The edit must hold more than 32 characters here, or it would shorten the 33-character name
    // before OnModify could refuse it.
    F().name->setMaxLength(40);
    for (const Case& c : cases) {
        boxes.clear();
        F().name->setText(c.name);
        const bool stored = page->OnModify();
        EXPECT_EQ(stored, c.message.isEmpty()) << c.name.toStdString();
        EXPECT_EQ(boxes, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name.toStdString();
        if (stored) {
            EXPECT_EQ(Stored(ids.firstDvrChannel, "ChName"), c.name);
        }
    }
}

TEST_F(ChannelPage, ModifyStoresPositionsRenamesAndLogs) {
    // The pointer is kept across the save, so the checks below prove that the existing object is
    // updated in place and not replaced by a new one.
    CIDevice* channel = FirstDvrChannel();
    page->SetChannel(channel);
    F().name->setText("Lobby door");
    F().protocol->setCurrentIndex(0);
    // List positions go into the row as they are: position 3 is stored as 3 and schedule position
    // 5 as 5, with no offset.
    F().plans[CChannelInfoDlg::PLAN_MOTION]->setCurrentIndex(3);
    F().recSchedule->setCurrentIndex(5);
    ASSERT_TRUE(page->OnModify());
    EXPECT_EQ(Stored(ids.firstDvrChannel, "ChName"), "Lobby door");
    EXPECT_EQ(Stored(ids.firstDvrChannel, "ProtocolType"), "0");
    EXPECT_EQ(Stored(ids.firstDvrChannel, "TriggerID_md"), "3");
    EXPECT_EQ(Stored(ids.firstDvrChannel, "RecScheduleID"), "5");
    EXPECT_EQ(channel->GetName(), "Lobby door");
    EXPECT_EQ(channel->GetRecScheduleID(), 5);
    EXPECT_EQ(channel->GetTreeItem()->text(0), "Lobby door");
    EXPECT_EQ(ConfigText(channel), "Lobby door");
    EXPECT_EQ(groupReloads, 1);
    // The notice is built after the rename: it carries the new name, followed by the device's
    // address and port and the channel number.
    EXPECT_EQ(notices, QStringList{QStringLiteral("Channel modified: ") + "Lobby door(127.0.0.10_8000)_CH1"});
}

TEST_F(ChannelPage, PlanWithoutListEntryIsKeptAsStored) {
    // 40 and 30 have no entry in their lists, so the combo box shows no selection, which Qt
    // reports as -1. A save that always wrote the position would replace 40 with -1; the stored
    // numbers must survive an untouched save.
    ASSERT_TRUE(ExecuteSQL("update ChannelMng set TriggerID_md = 40, RecScheduleID = 30 where ChannelID = ?",
                           {ids.firstDvrChannel}));
    page->SetChannel(FirstDvrChannel());
    EXPECT_EQ(F().plans[CChannelInfoDlg::PLAN_MOTION]->currentIndex(), -1);
    ASSERT_TRUE(page->OnModify());
    EXPECT_EQ(Stored(ids.firstDvrChannel, "TriggerID_md"), "40");
    EXPECT_EQ(Stored(ids.firstDvrChannel, "RecScheduleID"), "30");
}

TEST_F(ChannelPage, StreamChangesRestartInTheSameWindowNameChangesDoNot) {
    // The second argument is the window the channel is shown in, and -1 further down means none.
    // The channel starts with one open, so opens stays 1 after the rename and becomes 2 after the
    // stream change.
    StreamingChannel* channel = AddStreamingChannel("Door", 3);
    page->SetChannel(channel);
    F().name->setText("Door 2");
    ASSERT_TRUE(page->OnModify());
    EXPECT_EQ(Restarts(3), 0);
    EXPECT_EQ(channel->opens, 1);

    F().streamType->setCurrentIndex(0);  // stored as "1" (second stream): now the main stream
    ASSERT_TRUE(page->OnModify());
    EXPECT_EQ(channel->GetStreamType(), 0);
    EXPECT_EQ(Restarts(3), 1);
    // The window keeps showing the channel while its stream opens anew under it.
    EXPECT_EQ(grid->windows[3].stops, 0);
    EXPECT_EQ(grid->windows[3].channel, channel);
    EXPECT_EQ(channel->opens, 2);

    // Without a window the stream opens anew too, with the new settings.
    StreamingChannel* unseen = AddStreamingChannel("Back", -1);
    page->SetChannel(unseen);
    // No window exists that could be restarted here, so the reopening shows only in opens going
    // from 1 to 2.
    F().rtspPort->setText("8554");
    ASSERT_TRUE(page->OnModify());
    EXPECT_EQ(unseen->opens, 2);
}

TEST_F(ChannelPage, ScheduleChangeStartsOrStopsRecordingByTheSchedule) {
    StreamingChannel* channel = AddStreamingChannel("Yard", 0);
    struct Case {
        int recording;
        int newSchedule;
        bool toggles;
    };
    const Case cases[] = {
        {1, 4, false},  // recording, the new schedule is active now: keeps recording
        {1, 5, true},   // recording, inactive now: stops
        {0, 4, true},   // idle, active now: starts
        {0, 6, false},  // idle, inactive: stays idle
    };
    // Schedule 4 is the one running now, while 5 and 6 are not. A toggle is due exactly when the
    // recording state differs from that: {1, 5} records outside its schedule and is toggled, {1,
    // 4} already agrees and is left alone.
    activeSchedule = 4;
    for (const Case& c : cases) {
        // Each case starts again from schedule 1, so the selection below is a real change each
        // time. The statement alters only the row; ReloadChannel then brings the object into line
        // before the page loads it.
        ASSERT_TRUE(ExecuteSQL("update ChannelMng set RecScheduleID = 1 where ChannelID = ?", {channel->GetID()}));
        m_cache->ReloadChannel(channel);
        page->SetChannel(channel);
        // Cleared after loading, so only toggles caused by OnModify are counted.
        toggled.clear();
        channel->recording = c.recording;
        F().recSchedule->setCurrentIndex(c.newSchedule);
        ASSERT_TRUE(page->OnModify());
        EXPECT_EQ(toggled.size(), c.toggles ? 1u : 0u) << c.recording << " " << c.newSchedule;
        EXPECT_EQ(Restarts(0), 0);
    }
}

TEST_F(ChannelPage, RefusedWriteChangesNothingElse) {
    StreamingChannel* channel = AddStreamingChannel("Door", 3);
    page->SetChannel(channel);
    // The refusal is set up after the channel has been added and loaded, so that only the write
    // made by OnModify meets it.
    RefuseUpdates("ChannelMng");
    F().name->setText("Renamed");
    // A new name alone never restarts a stream. Changing the stream type as well makes the check
    // for zero restarts mean something.
    F().streamType->setCurrentIndex(2);
    EXPECT_FALSE(page->OnModify());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(channel->GetName(), "Door");
    EXPECT_EQ(channel->GetTreeItem()->text(0), "Door");
    EXPECT_EQ(groupReloads, 0);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(Restarts(3), 0);
}

TEST_F(ChannelPage, StreamTypeToAllReachesEveryRowAndRestartsWhatChanged) {
    StreamingChannel* shown = AddStreamingChannel("Door", 5);
    StreamingChannel* refused = AddStreamingChannel("Refused", 6);
    StreamingChannel* alsoRefused = AddStreamingChannel("Also refused", 7);
    // The condition looks at the row's old ChannelID, so exactly these two rows refuse the update
    // and all others accept it.
    RefuseUpdates("ChannelMng", QStringLiteral("old.ChannelID in (%1, %2)").arg(refused->GetID()).arg(alsoRefused->GetID()));
    page->SetChannel(shown);
    F().streamType->setCurrentIndex(2);
    QTest::mouseClick(F().applyToAll, Qt::LeftButton);
    // One report for all refusals, saying how many.
    ASSERT_EQ(errors.size(), 1);
    // Only the start is compared, with the placeholder replaced by 2, since further text may
    // follow the count.
    EXPECT_TRUE(errors[0].startsWith(GetLangText(11975).replace("%d", "2"))) << errors[0].toStdString();
    // The two rows without stream type 2 are the two refused ones, so one refusal did not stop the
    // update of the remaining channels.
    EXPECT_EQ(GetQueryRowCount("SELECT * FROM [ChannelMng] where StreamType <> 2"), 2);
    EXPECT_EQ(Stored(refused->GetID(), "StreamType"), "1");
    EXPECT_EQ(m_cache->FindChannel(ids.cameraChannel)->GetStreamType(), 2);  // another device's channel
    EXPECT_EQ(shown->GetStreamType(), 2);
    EXPECT_EQ(Restarts(5), 1);
    EXPECT_EQ(refused->GetStreamType(), 1);
    EXPECT_EQ(Restarts(6), 0);
    EXPECT_TRUE(notices.isEmpty());

    // The page's channel took the new stream type as loaded: modifying it now restarts nothing.
    ASSERT_TRUE(page->OnModify());
    EXPECT_EQ(Restarts(5), 1);
}
