// The UI language changed on the settings page as an operator changes it, through the program's own
// restart: what the operator set before (a time schedule, an alarm plan, a tour group, the web
// server, the preview layout) is all there in the new language's run, and a restore that waited for
// the next start comes back in the new language instead of undoing the change; a backup taken in
// another language comes back in the language chosen when it is restored.
#include "common/FreePort.h"
#include "common/ReadOnlyPath.h"
#include "common/ShownMessageBoxes.h"
#include "common/SimRtspProcess.h"
#include "config/OpenFileDialog.h"
#include "config/SaveFileDialog.h"
#include "e2e/DoorDvr.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "foundation/Database.h"
#include "foundation/DbCreate.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoPViewDlg.h"
#include "shell/frame/TRightViewDlg.h"
#include "shell/dialogs/CLoginDlg.h"
#include "shell/dialogs/CUserRegister.h"
#include "shell/frame/TSettingManagerDlg.h"
#include "shell/startup/CSplashWnd.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>

namespace {

using namespace Operator;

QString Value(const char* sql) {
    Recordset rows = OpenRecordset(QString::fromUtf8(sql));
    return rows.IsOpen() && !rows.IsEOF() ? rows.Values().value(0).toString() : QStringLiteral("<no row>");
}

// A value as the Russian script ships it.
QString RussianShipped(const QString& programDir, const char* sql) {
    const QString path = programDir + QStringLiteral("russian-reference.mdb");
    if (!QFileInfo::exists(path) &&
        BuildConfigDatabase(path, programDir + QStringLiteral("SysConfig_RU.sql"), QString()) != ConfigDbBuild::Created)
        return QStringLiteral("<no reference>");
    Database db;
    Recordset rows;
    if (!db.Open(path) || !db.Query(QString::fromUtf8(sql), {}, &rows, nullptr) || rows.IsEOF()) return {};
    return rows.Values().value(0).toString();
}

enum class Choice { Stays, MayBePutBack };

// Chooses the list's entry with the mouse. A choice the program refuses puts the earlier entry
// back at once: then it is enough that the click chose the entry.
void PickEntry(QComboBox* list, int index, Choice choice) {
    const QString entry = list->itemText(index);
    if (choice == Choice::Stays)
        ChooseComboEntry(list, entry);
    else
        ChooseComboEntryThatMayBePutBack(list, entry);
}

class LanguageChangeOperatorTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        SaveFileDialog::SetAnswerFunction({});
        OpenFileDialog::SetAnswerFunction({});
        ShownProgramFixture::TearDown();
    }

    void Start(int rtspPort, bool firstStart) {
        AppSeams seams = Seams();
        if (firstStart) EnterAtFirstRegistration(seams, DoorDvr(rtspPort));
        StartShown(seams);
    }

    // Opens the settings page from the top tool bar, chooses the language in its list and confirms
    // the restart in the program's real message box. The program then closes itself.
    void ChooseLanguageOnSettingsPage(int index) {
        QString told;
        ChooseLanguageAndAnswer(index, &told);
        EXPECT_EQ(told, GetLangText(11215));
        ASSERT_TRUE(WaitFor([&] { return frame->IsDestroyed(); })) << "the program did not close for its restart";
    }

    // Opens the settings page from the top tool bar, chooses the language in its list and answers
    // the message box that comes with OK; told receives its text.
    void ChooseLanguageAndAnswer(int index, QString* told, Choice choice = Choice::Stays) {
        TDlgBottomTool& bar = view->TopBar();
        ASSERT_TRUE(Click(bar.Button(TopTool::kBasicConfig)));
        page = qobject_cast<CDlgPath*>(bar.SettingsPage());
        ASSERT_TRUE(page);
        ASSERT_TRUE(WaitFor([&] { return page->isVisible(); })) << "the settings page did not show";
        ShownMessageBoxes shown;
        ASSERT_TRUE(AnswerMessageBox([&] { PickEntry(page->LanguageList(), index, choice); }, GetLangText(10293), told));
    }

    bool ChooseBackupMenuItem(int textId) {
        return ChooseMenuItem([&] { ClickConfigurationRow(view, ConfigRow::kBackupMenu); }, {GetLangText(textId)});
    }

    // What the schedule, alarm-plan, tour-group and web-server dialogs store for the operator's edits.
    static void EditPlansGroupAndWebServer(const QString& planName, int webPort) {
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("update TimeSchedule set Monday = ? where ID = 2"),
                               {QStringLiteral("000000000000000000000000000000000111111111111111")}));
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("update Trigger set Name = ?, AlarmRec = 1, AlarmRecTime = 30 where ID = 1"),
                               {planName}));
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("update GroupInfo set Delay = 30 where ID = 1")));
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("update HTTPSERVER set EnableServer = 1, ListenPort = ?"), {webPort}));
    }

    TempDir outside;
    CDlgPath* page = nullptr;
};

}  // namespace

TEST_F(LanguageChangeOperatorTest, EverythingTheOperatorSetComesBackInTheNewLanguage) {
    SimRtspProcess sim(1, "admin", "admin");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port(), true);
    ASSERT_TRUE(view);
    WatchInWindow(view, QStringLiteral("Front door"), 0);
    ASSERT_TRUE(WaitFor([&] { return Grid().GetWnd(0)->IsPlaying() != 0; }));
    SaveInSettingsPage(view, [](CDlgPath& page) { ASSERT_TRUE(Click(page.PreviewSaveCheck())); });
    const int webPort = FreePort();
    EditPlansGroupAndWebServer(QStringLiteral("Gate plan"), webPort);

    ChooseLanguageOnSettingsPage(2);  // Russian
    Close();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(exitQuestions, 0);

    Start(sim.port(), false);
    ASSERT_TRUE(view);
    EXPECT_EQ(app->m_nLanguage, 2);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(Value("select Monday from TimeSchedule where ID = 2"), "000000000000000000000000000000000111111111111111");
    EXPECT_EQ(Value("select Name || '/' || AlarmRec || '/' || AlarmRecTime from Trigger where ID = 1"), "Gate plan/1/30");
    EXPECT_EQ(Value("select Delay from GroupInfo where ID = 1"), "30");
    EXPECT_EQ(Value("select EnableServer || '/' || ListenPort from HTTPSERVER"), QStringLiteral("1/%1").arg(webPort));
    // What the operator never touched speaks the new language.
    EXPECT_EQ(Value("select Name from Trigger where ID = 2"), RussianShipped(dir.path(), "select Name from Trigger where ID = 2"));
    EXPECT_EQ(Value("select GroupName from GroupInfo where ID = 1"),
              RussianShipped(dir.path(), "select GroupName from GroupInfo where ID = 1"));
    // The layout came along: the channel plays in window 0 again.
    ASSERT_TRUE(WaitFor([&] { return Grid().GetWnd(0)->IsPlaying() != 0; }));
}

// A restore waits for the next start; the operator then changes the language. The restart brings
// the restored configuration, in the new language.
TEST_F(LanguageChangeOperatorTest, ARestoreFollowedByALanguageChangeKeepsBoth) {
    SimRtspProcess sim(1, "admin", "admin");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port(), true);
    ASSERT_TRUE(view);
    EditPlansGroupAndWebServer(QStringLiteral("Backed-up plan"), 0);
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update HTTPSERVER set EnableServer = 0")));
    const QString archive = outside.file("SysConfig.conf");
    SaveFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
    ASSERT_TRUE(ChooseBackupMenuItem(10795));
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update Trigger set Name = 'Changed after the backup' where ID = 1")));

    OpenFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
    {
        ShownMessageBoxes shown;
        QString told;
        ASSERT_TRUE(AnswerMessageBox([&] { ChooseBackupMenuItem(10796); }, GetLangText(10293), &told));
        EXPECT_EQ(told, GetLangText(10873));
    }
    ChooseLanguageOnSettingsPage(2);
    Close();

    Start(sim.port(), false);
    ASSERT_TRUE(view);
    EXPECT_EQ(app->m_nLanguage, 2);
    EXPECT_TRUE(ReadFileBytes(dir.file("Systemcfg.xml")).contains("cursel=\"3\""));
    EXPECT_FALSE(QFileInfo::exists(dir.file("SystempConfig")));
    EXPECT_EQ(Value("select Name || '/' || AlarmRecTime from Trigger where ID = 1"), "Backed-up plan/30");
    EXPECT_EQ(Value("select Name from Trigger where ID = 2"), RussianShipped(dir.path(), "select Name from Trigger where ID = 2"));
    EXPECT_EQ(Value("select ServerName from DevMng"), "Door DVR");
}

// A backup taken while the program ran in Russian, restored after the operator went back to
// English: the restored installation runs in English at the next start and the one after, its
// shipped names in English, the restored plan as it was backed up.
TEST_F(LanguageChangeOperatorTest, ARestoreOfABackupInAnotherLanguageKeepsTheChosenLanguage) {
    SimRtspProcess sim(1, "admin", "admin");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port(), true);
    ASSERT_TRUE(view);
    const QString englishPlan = Value("select Name from Trigger where ID = 2");
    ChooseLanguageOnSettingsPage(2);  // Russian
    Close();
    Start(sim.port(), false);
    ASSERT_TRUE(view);
    ASSERT_EQ(app->m_nLanguage, 2);
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update Trigger set Name = 'Backed-up plan' where ID = 1")));
    const QString archive = outside.file("SysConfig.conf");
    SaveFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
    ASSERT_TRUE(ChooseBackupMenuItem(10795));
    ChooseLanguageOnSettingsPage(1);  // back to English
    Close();

    Start(sim.port(), false);
    ASSERT_TRUE(view);
    ASSERT_EQ(app->m_nLanguage, 1);
    OpenFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
    {
        ShownMessageBoxes shown;
        QString told;
        ASSERT_TRUE(AnswerMessageBox([&] { ChooseBackupMenuItem(10796); }, GetLangText(10293), &told));
        EXPECT_EQ(told, GetLangText(10873));
    }
    Close();

    for (int start = 0; start < 2; ++start) {
        Start(sim.port(), false);
        ASSERT_TRUE(view);
        EXPECT_EQ(app->m_nLanguage, 1) << "start " << start;
        EXPECT_EQ(GetLangText(10293), QStringLiteral("OK"));
        EXPECT_TRUE(ReadFileBytes(dir.file("Systemcfg.xml")).contains("cursel=\"2\"")) << "start " << start;
        EXPECT_EQ(Value("select Name from Trigger where ID = 1"), "Backed-up plan");
        EXPECT_EQ(Value("select Name from Trigger where ID = 2"), englishPlan);
        Close();
    }
}

// The program folder refuses writing: the change is refused with a message naming the folder, and
// the program runs on in its language with its files as they were.
TEST_F(LanguageChangeOperatorTest, AChangeInAFolderThatCannotBeWrittenIsToldAndChangesNothing) {
    StartShown(Seams());
    ASSERT_TRUE(view);
    const QByteArray registry = ReadFileBytes(dir.file("Registry.ini"));
    const QByteArray settings = ReadFileBytes(dir.file("Systemcfg.xml"));
    {
        ReadOnlyPath readOnly(dir.path());
        if (!readOnly.refused()) GTEST_SKIP() << "the folder cannot be made read-only here";
        QString told;
        ChooseLanguageAndAnswer(2, &told, Choice::MayBePutBack);
        EXPECT_EQ(told, GetLangText(12308).arg(dir.path()));
    }
    ASSERT_TRUE(page);
    EXPECT_EQ(page->LanguageList()->currentIndex(), 1);
    EXPECT_FALSE(frame->IsDestroyed());
    EXPECT_EQ(app->m_nLanguage, 1);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(ReadFileBytes(dir.file("Registry.ini")), registry);
    EXPECT_EQ(ReadFileBytes(dir.file("Systemcfg.xml")), settings);
}

// The operator's road through a language change as the program itself takes it: registered at the
// first start, the language chosen on the settings page, the restarted program (started as the
// restart starts it, with its splash) logged in with Return, then the gear pressed once while the
// splash is still up. The page opens on that press, in a left-to-right and a right-to-left language.
TEST_F(LanguageChangeOperatorTest, TheSettingsPageOpensOnTheFirstPressAfterEachRestart) {
    for (const char* script : {"SysConfig_GER.sql", "SysConfig_HE.sql"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/") + script, dir.file(script))) << script;
    const QString password = QStringLiteral("gate42");
    AppSeams first = Seams();
    first.runRegister = {};  // the program's own registration dialog
    auto registered = QueueStep(
        [&] {
            auto* dialog = qobject_cast<CUserRegister*>(ShownWindow("CUserRegister"));
            if (!dialog) return false;
            TypeInto(dialog->nameEdit(), QStringLiteral("operator"));
            TypeInto(dialog->passwordEdit(), password);
            TypeInto(dialog->confirmEdit(), password);
            Click(dialog->okButton());
            return true;
        },
        QStringLiteral("the first-user registration"));
    StartShown(first);
    ASSERT_TRUE(StepDone(registered, QStringLiteral("the first-user registration")));
    ASSERT_TRUE(view);

    const struct {
        const char* language;
        int index;
    } changes[] = {{"German", 11}, {"Hebrew", 13}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.language);
        ChooseLanguageOnSettingsPage(change.index);
        Close();

        AppSeams restarted = Seams();
        restarted.runLogin = {};  // the program's own login dialog
        auto loggedIn = QueueStep(
            [&] {
                auto* dialog = qobject_cast<CLoginDlg*>(ShownWindow("CLoginDlg"));
                if (!dialog) return false;
                TypeInto(dialog->passwordEdit(), password);
                PressKey(dialog->passwordEdit(), Qt::Key_Return);
                return true;
            },
            QStringLiteral("the login"));
        StartShown(restarted, {}, {"vantrel"});  // the restart passes no switches
        ASSERT_TRUE(StepDone(loggedIn, QStringLiteral("the login")));
        ASSERT_TRUE(view);
        ASSERT_EQ(app->m_nLanguage, change.index);
        ASSERT_NE(CSplashWnd::Current(), nullptr) << "the restarted program shows its splash";

        TDlgBottomTool& bar = view->TopBar();
        ASSERT_TRUE(Click(bar.Button(TopTool::kBasicConfig)));
        auto* shown = qobject_cast<CDlgPath*>(bar.SettingsPage());
        ASSERT_TRUE(shown);
        EXPECT_TRUE(WaitFor([&] { return shown->isVisible(); }, 3000)) << "the first press opened no page";
        EXPECT_EQ(CSplashWnd::Current(), nullptr);  // the press hid the splash too
    }
    EXPECT_EQ(restarts, 2);
}
