// The local settings page in the running program: reached from the top tool bar, saved against
// the real settings file and the application's record, the language change and its restart.
#include "Style/CCheckListCtrl.h"
#include "Style/CPngButton.h"
#include "common/FileBytes.h"
#include "common/OperatorActions.h"
#include "common/WaitFor.h"
#include "e2e/StartupFixture.h"
#include "foundation/DesktopSeams.h"
#include "foundation/TextTable.h"
#include "foundation/XmlDoc.h"
#include "platform/AutoStart.h"
#include "platform/RegistryFile.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/dialogs/CDlgPath.h"
#include "shell/dialogs/DriveSizes.h"
#include "shell/frame/TChildView.h"
#include "shell/startup/RegistryLanguage.h"
#include "shell/startup/SystemConfigFile.h"

#include "platform/Drives.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <map>

namespace {

// Saves a picture of the window under the build folder, with name as the file name without its
// extension. Pending events are run first, so that layout changes still waiting in the queue are
// in the picture.
void Shoot(QWidget& window, const char* name) {
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(folder + QLatin1String(name) + QStringLiteral(".png"))) << name;
}

// 64 bits wide, because multiples such as 500 * kGB do not fit in 32.
constexpr int64_t kGB = int64_t(1) << 30;

// Counts the record-stream messages that reach the main frame.
class StreamChangeCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // The type is tested before the cast, since only a MsgEvent has a message number to read.
        if (event->type() == MsgEvent::eventType() &&
            static_cast<MsgEvent*>(event)->message() == WM_RECORD_STREAM_CHANGED)
            ++count;
        // False lets the event go on to the frame; the counter only watches.
        return false;
    }
};

// Runs the whole program on two invented drives, C and D, which are folders in the test's
// directory with sizes the test chooses. Start is kept out of SetUp so that a test can change the
// settings file or the free space before the program reads them.
class LocalSettingsPageTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // Sends the auto-start entry into the test's directory instead of the user's own
        // configuration.
        qputenv("XDG_CONFIG_HOME", dir.file("xdg").toUtf8());
        QDir().mkpath(dir.file("C"));
        QDir().mkpath(dir.file("D"));
        QFile ini(dir.file("Drives.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[Drives]\nC=" + dir.file("C") + "\nD=" + dir.file("D") + "\n").toUtf8());
        // Closed before the reload, so that the buffered text is in the file when the drive map is
        // read from it.
        ini.close();
        ReloadDriveMap();
        freeBytes = {{'C', 50 * kGB}, {'D', 40 * kGB}};
        // Looks the free space up at each call, so a test that changes freeBytes sees the new
        // figure the next time the page asks. A letter not in the map counts as 0 bytes free.
        SetDriveSizeProvider([this](QChar letter) { return DriveSize{500 * kGB, freeBytes[letter.toLatin1()]}; });
    }
    void TearDown() override {
        // The program is closed first, while the drive and folder answers it may still ask for are
        // in place. app is null when Start was not called or the test has already released it.
        CloseProgram(app, app ? app->GetMainWnd() : nullptr);
        SetDriveSizeProvider({});
        SetFolderAnswer({});
        qunsetenv("XDG_CONFIG_HOME");
        StartupFixture::TearDown();
    }
    // The ASSERT leaves only this function, not the test that called it; frame is then still what
    // it was before. frame is borrowed from the application and must not be used once that is
    // gone.
    void Start() {
        app = std::make_unique<CVantrelApp>(Seams());
        ASSERT_TRUE(app->InitInstance({"vantrel", "--nosplash"}));
        frame = app->GetMainWnd();
    }
    TDlgBottomTool& Bar() { return frame->View()->TopBar(); }
    // Null when the bar has no page or a page of another type.
    CDlgPath* Page() { return qobject_cast<CDlgPath*>(Bar().SettingsPage()); }
    // The settings entry of the bar's menu, as the operator picks it.
    CDlgPath* OpenPage() {
        Bar().OnCommand(TopTool::kCmdBasicConfig);
        return Page();
    }
    // Reads the settings file from disk at each call, so it shows what was stored and not what the
    // program holds in memory. Tags are counted from 1 up to the first empty name; "<missing>"
    // tells an absent element from an empty one.
    std::string Element(const char* name) {
        TXmlDoc doc;
        EXPECT_TRUE(doc.LoadFile(SystemConfigPath().toStdString()));
        for (int i = 1;; ++i) {
            const std::string tag = doc.GetTagNameAt(i);
            if (tag.empty()) return "<missing>";
            if (tag == name) return doc.GetTextAt(i);
        }
    }
    // Empty when no box was shown, so a comparison with an expected message fails instead of
    // reading past the list.
    QString LastBox() { return boxes.empty() ? QString() : boxes.back().message; }
    static QString Text(int id) { return GetLangText(id); }

    std::unique_ptr<CVantrelApp> app;
    CMainFrame* frame = nullptr;
    std::map<char, int64_t> freeBytes;
};

TEST_F(LocalSettingsPageTest, TheBarShowsThePageOnlyToUsersWithTheRight) {
    Start();
    // The page exists from the start but is hidden; the menu entry only shows it.
    ASSERT_NE(Page(), nullptr);
    EXPECT_FALSE(Page()->isVisible());
    // Clears one bit of the full set, 0x7FFF to 0x77FF, so the refusal can only come from that
    // right.
    CurrentUser().userRight = 0x7FFF & ~0x800;
    OpenPage();
    EXPECT_EQ(LastBox(), Text(10616));
    EXPECT_FALSE(Page()->isVisible());
    CurrentUser().userRight = 0x7FFF;
    boxes.clear();
    CDlgPath* page = OpenPage();
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(page->windowTitle(), Text(11015));
    // The close button hides it; what was typed stays for the next showing.
    page->SwitchTimeEdit()->setText("44");
    page->CloseButton()->click();
    EXPECT_FALSE(page->isVisible());
    OpenPage();
    EXPECT_EQ(page->SwitchTimeEdit()->text(), "44");
}

TEST_F(LocalSettingsPageTest, DiskListShowsTheMappedDrivesAndRefreshesFreeSpaceOnEveryShow) {
    // 1.5 GB, set before Start so that the first showing already has it.
    freeBytes['D'] = kGB + kGB / 2;
    Start();
    CDlgPath* page = OpenPage();
    CCheckListCtrl* list = page->DiskList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The letter with the folder it stands for.
    EXPECT_EQ(list->topLevelItem(0)->text(1), "C:\\  " + DriveFolder('C').chopped(1));
    EXPECT_EQ(list->topLevelItem(1)->text(1), "D:\\  " + DriveFolder('D').chopped(1));
    EXPECT_TRUE(list->GetCheck(0));  // the shipped file records on C
    EXPECT_FALSE(list->GetCheck(1));
    EXPECT_EQ(list->topLevelItem(1)->text(2), "500.00 GB");
    EXPECT_EQ(list->topLevelItem(1)->text(3), "1.50 GB");
    // Below 1 GB the column switches to megabytes at the next showing, and back.
    freeBytes['D'] = kGB / 2;
    // The sizes are read when the page is shown, so it has to be hidden before it can be opened
    // again with new ones.
    page->hide();
    OpenPage();
    EXPECT_EQ(list->topLevelItem(1)->text(3), "512.00 M");
    freeBytes['D'] = 3 * kGB;
    page->hide();
    OpenPage();
    EXPECT_EQ(list->topLevelItem(1)->text(3), "3.00 GB");
}

TEST_F(LocalSettingsPageTest, TheDiskColumnTakesTheRoomTheSizesLeaveAndCutsALongFolderInItsMiddle) {
    Start();
    CDlgPath* page = OpenPage();
    CCheckListCtrl* list = page->DiskList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // A folder made, or a disk mounted, after the first showing: both sizes are read again at the
    // next, and the widest free-space text still reads whole.
    SetDriveSizeProvider([](QChar) { return DriveSize{1800 * kGB, kGB - kGB / 1024}; });
    page->hide();
    OpenPage();
    ASSERT_EQ(list->topLevelItem(1)->text(2), "1800.00 GB");
    // kGB - kGB / 1024 is exactly 1023 MB: just too small for the GB form, and so four digits
    // before the point.
    ASSERT_EQ(list->topLevelItem(1)->text(3), "1023.00 M");
    for (int column : {2, 3}) {
        // The text's width in the list's own font; the column must be more than 4 pixels wider for
        // the text to read whole.
        const int text = list->fontMetrics().horizontalAdvance(list->topLevelItem(1)->text(column));
        EXPECT_GT(list->columnWidth(column), text + 4) << column;
    }
    // The next two checks hold the folder column between both limits, with 4 pixels of slack each
    // way: it fills what the other columns leave, and it does not push them out of the viewport.
    const int others = list->columnWidth(0) + list->columnWidth(2) + list->columnWidth(3);
    EXPECT_GE(list->columnWidth(1), list->viewport()->width() - others - 4) << "the folder column leaves room unused";
    EXPECT_LE(list->columnWidth(1) + others, list->viewport()->width() + 4) << "the sizes are pushed out of sight";
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(list->topLevelItem(row)->toolTip(1), list->topLevelItem(row)->text(1)) << row;
    Shoot(*page, "settings_disk_column");
}

TEST(DriveSizeText, GigabytesAboveOneElseMegabytes) {
    // The unit is chosen from the bytes before rounding: one byte under 1 GB is still shown in
    // megabytes and rounds up to 1024.00. A negative size reads as 0.
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {{0, "0.00 M"},       {-1, "0.00 M"},         {kGB - 1, "1024.00 M"},
                 {kGB, "1.00 GB"},    {kGB * 5 / 2, "2.50 GB"}, {int64_t(1) << 20, "1.00 M"}};
    for (const auto& c : cases) EXPECT_EQ(FormatDriveSize(c.bytes), c.text) << c.bytes;
}

// Every refusal of the save: its message, the field put back, the focus, and what was stored
// before it (the settings file element by element, the record).
TEST_F(LocalSettingsPageTest, EveryRefusalShowsItsMessageAndKeepsWhatWasStoredBefore) {
    Start();
    CDlgPath* page = OpenPage();
    // A null field means that neither the text nor the focus is checked for that row.
    struct Case {
        const char* what;
        std::function<void(CDlgPath*)> change;
        int message;
        int caption;  // 0: the program's title
        QLineEdit* field;
        QString shownAfter;  // what the field shows after the refusal
    };
    // Two outcomes for the refused field. An out-of-range reserve, length, normal or alarm day
    // count goes back to the value in the record. The two log day fields, and a text that cannot
    // be read as a number, keep what was typed. The rows sit just outside the limits: 10239 under
    // 10240, 9 and 61 around 10 to 60, 36501 over 36500, and 4294967296 is 2 to the power of 32.
    const std::vector<Case> cases = {
        {"lock on, minutes empty", [](CDlgPath* p) { p->AutoLockCheck()->setChecked(true); p->LockMinutesEdit()->clear(); },
         10821, 10122, nullptr, {}},
        {"lock on, minutes 0", [](CDlgPath* p) { p->AutoLockCheck()->setChecked(true); p->LockMinutesEdit()->setText("0"); },
         10822, 10122, nullptr, {}},
        {"reserve 10239", [](CDlgPath* p) { p->ReserveEdit()->setText("10239"); }, 10823, 10122, page->ReserveEdit(),
         "2048"},
        {"length 9", [](CDlgPath* p) { p->SwitchTimeEdit()->setText("9"); }, 10824, 10122, page->SwitchTimeEdit(), "30"},
        {"length 61", [](CDlgPath* p) { p->SwitchTimeEdit()->setText("61"); }, 10824, 10122, page->SwitchTimeEdit(), "30"},
        {"normal days 0", [](CDlgPath* p) { p->NormalDaysEdit()->setText("0"); }, 10835, 0, page->NormalDaysEdit(), "30"},
        {"alarm days 0", [](CDlgPath* p) { p->AlarmDaysEdit()->setText("0"); }, 10836, 10122, page->AlarmDaysEdit(), "60"},
        {"alarm log days 0", [](CDlgPath* p) { p->AlarmLogDaysEdit()->setText("0"); }, 10837, 10122,
         page->AlarmLogDaysEdit(), "0"},
        {"operation log days 0", [](CDlgPath* p) { p->OperateLogDaysEdit()->setText("0"); }, 10838, 10122,
         page->OperateLogDaysEdit(), "0"},
        // A day count beyond a hundred years means "for ever" to the operator; the refusal says the bound.
        {"normal days 36501", [](CDlgPath* p) { p->NormalDaysEdit()->setText("36501"); }, 10835, 0,
         page->NormalDaysEdit(), "30"},
        {"alarm log days 1000000", [](CDlgPath* p) { p->AlarmLogDaysEdit()->setText("1000000"); }, 10837, 10122,
         page->AlarmLogDaysEdit(), "1000000"},
        {"operation log days 2147483647", [](CDlgPath* p) { p->OperateLogDaysEdit()->setText("2147483647"); }, 10838,
         10122, page->OperateLogDaysEdit(), "2147483647"},
        {"empty number field", [](CDlgPath* p) { p->AlarmDaysEdit()->clear(); }, 11971, 10122, page->AlarmDaysEdit(), ""},
        {"reserve beyond 32 bits", [](CDlgPath* p) { p->ReserveEdit()->setText("4294967296"); }, 11971, 10122,
         page->ReserveEdit(), "4294967296"},
    };
    // Taken once for all rows, so a row that wrote to the file also fails every row after it.
    const QByteArray before = ReadFileBytes(SystemConfigPath());
    for (const Case& c : cases) {
        // A page with valid values, then the one bad value.
        page->ReserveEdit()->setText("10240");
        page->SwitchTimeEdit()->setText("20");
        for (QLineEdit* days : {page->NormalDaysEdit(), page->AlarmDaysEdit(), page->AlarmLogDaysEdit(),
                                page->OperateLogDaysEdit()})
            days->setText("7");
        page->AutoLockCheck()->setChecked(false);
        page->LockMinutesEdit()->setText("5");
        // The record gets values other than those typed, 30 against 20 for the length for
        // instance, so a field put back from the record can be told from one left alone. It is set
        // again for each row, so no row depends on the one before.
        app->m_sysConfig.SwitchTime = 30;
        app->m_sysConfig.NormalRecSaved = 30;
        app->m_sysConfig.AlarmRecSaved = 60;
        app->m_sysConfig.ResSize = 2048;
        boxes.clear();
        // Runs after boxes is cleared and the valid values are in, so the one box counted below
        // belongs to this change.
        c.change(page);
        EXPECT_FALSE(page->OnSave()) << c.what;
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].message, Text(c.message)) << c.what;
        EXPECT_EQ(boxes[0].caption, c.caption ? Text(c.caption) : app->m_title) << c.what;
        if (c.field) {
            EXPECT_EQ(c.field->text(), c.shownAfter) << c.what;
            EXPECT_EQ(page->focusWidget(), c.field) << c.what;
        }
        // Refused before the settings file is touched.
        EXPECT_EQ(ReadFileBytes(SystemConfigPath()), before) << c.what;
        EXPECT_EQ(app->m_sysConfig.Disk, "C") << c.what;
    }
}

// Days to keep the file held but the program could not use are shown on the page as the file
// holds them, refused as they stand, and once corrected saved like any other value.
TEST_F(LocalSettingsPageTest, AValueTheFileHeldButCouldNotBeUsedIsShownToCorrect) {
    QByteArray settings = ReadFileBytes(SystemConfigPath());
    // replace does nothing when the text is not found; this check stops the test if the shipped
    // value is no longer 30.
    ASSERT_TRUE(settings.contains("<NormalRecSaved>30</NormalRecSaved>"));
    // The letter O in place of the zero makes the number unreadable. The file has to be changed
    // before Start, which reads it.
    WriteFile(SystemConfigPath(), settings.replace("<NormalRecSaved>30<", "<NormalRecSaved>3O<"));
    Start();
    EXPECT_TRUE(LastBox().contains(QStringLiteral("NormalRecSaved \"3O\""))) << LastBox().toStdString();
    CDlgPath* page = OpenPage();
    EXPECT_EQ(page->NormalDaysEdit()->text(), QStringLiteral("3O"));
    // The shipped reserve of 2048 would be refused by its own check; a valid one leaves the day
    // count as the only thing wrong.
    page->ReserveEdit()->setText("10240");
    EXPECT_FALSE(page->OnSave());
    EXPECT_EQ(LastBox(), Text(11971));
    // The refused save leaves even the unreadable text in the file as it was.
    EXPECT_EQ(Element("NormalRecSaved"), "3O");
    page->NormalDaysEdit()->setText("45");
    ASSERT_TRUE(page->OnSave());
    EXPECT_EQ(Element("NormalRecSaved"), "45");
    EXPECT_EQ(app->m_sysConfig.NormalRecSaved, 45);
    // A successful save also empties the list of values that could not be used.
    EXPECT_TRUE(app->m_sysConfig.unusable.empty());
}

TEST_F(LocalSettingsPageTest, DiskRefusalsKeepEverySettingAsItWas) {
    Start();
    CDlgPath* page = OpenPage();
    const QByteArray before = ReadFileBytes(SystemConfigPath());
    // The reserve counts in megabytes: 45000 is about 43.9 GB, which fits the 50 GB free on C but
    // not the 40 GB on D.
    page->ReserveEdit()->setText("45000");  // C has 50 GB free, D 40 GB
    page->SwitchTimeEdit()->setText("60");
    page->DiskList()->SetCheck(1, true);
    EXPECT_FALSE(page->OnSave());
    // The message text has a %s for the drive, which must name D and not C.
    EXPECT_EQ(LastBox(), Text(11154).replace("%s", "D:\\"));
    EXPECT_EQ(boxes.back().caption, Text(10292));
    EXPECT_EQ(page->ReserveEdit()->text(), "2048");
    EXPECT_EQ(app->m_sysConfig.Disk, "C");
    EXPECT_EQ(app->m_sysConfig.ResSize, 2048u);
    // The typed length of 60 was valid, yet it is not taken: the disk check comes before any value
    // is stored.
    EXPECT_EQ(app->m_sysConfig.SwitchTime, 30);
    EXPECT_EQ(ReadFileBytes(SystemConfigPath()), before);

    // Nothing checked.
    page->ReserveEdit()->setText("10240");
    // Unchecking both drives leaves the save with no disk to record on, which has its own message;
    // the stored disk stays C.
    page->DiskList()->SetCheck(0, false);
    page->DiskList()->SetCheck(1, false);
    EXPECT_FALSE(page->OnSave());
    EXPECT_EQ(LastBox(), Text(10895));
    EXPECT_EQ(app->m_sysConfig.Disk, "C");
    EXPECT_EQ(Element("Disk"), "C");
}

TEST_F(LocalSettingsPageTest, ASaveStoresEveryValueLogsAndNotifies) {
    Start();
    CDlgPath* page = OpenPage();
    QString title;
    // Answers in place of the folder dialog and keeps the title it was asked with. The space,
    // quotes and non-Latin letters in the name must come through the XML file unchanged.
    SetFolderAnswer([&](const QString& t) {
        title = t;
        return dir.file("shots \"写真\"");
    });
    page->BrowseButton(1)->click();
    EXPECT_EQ(title, Text(10239));
    EXPECT_EQ(page->PictureEdit()->text(), dir.file("shots \"写真\""));
    // 10 minutes, a reserve of 10240 and 1 log day are the lowest values accepted; one less of
    // each is refused in the test of refusals.
    page->SwitchTimeEdit()->setText("10");
    page->ReserveEdit()->setText("10240");
    page->DiskList()->SetCheck(1, true);
    page->AlarmLogDaysEdit()->setText("1");
    page->DiskFullList()->setCurrentIndex(1);
    ASSERT_TRUE(page->OnSave());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Element("SwitchTime"), "10");
    // The letters of all checked drives are stored in one string, without a separator.
    EXPECT_EQ(Element("Disk"), "CD");
    EXPECT_EQ(Element("ResSize"), "10240");
    EXPECT_EQ(Element("AlarmLogSaved"), "1");
    EXPECT_EQ(Element("ProcDiskFull"), "1");
    EXPECT_EQ(QString::fromStdString(Element("Picture")), dir.file("shots \"写真\""));
    EXPECT_EQ(app->m_sysConfig.Disk, "CD");
    EXPECT_EQ(frame->DlgInfo()->Message(), QStringLiteral("Local settings saved"));
    // Polls for the log row, so the test does not depend on it being there when OnSave returns.
    EXPECT_TRUE(WaitFor([] {
        Recordset rs = OpenRecordset(
            QStringLiteral("select count(*) as n from Log where LogType = 1 and LogSubType = 10003 and DETAIL = ?"),
            {QStringLiteral("Local settings saved")});
        return !rs.IsEOF() && VariantToInt(rs.Field(QStringLiteral("n"))) > 0;
    }));
    // The upper bound of the record length is accepted as well.
    page->SwitchTimeEdit()->setText("60");
    EXPECT_TRUE(page->OnSave());
    EXPECT_EQ(Element("SwitchTime"), "60");
}

// As an operator: the bar's settings entry, record length 15, disk D instead of C, Save. The
// file, the log, the notification and the disk server's next recording all follow.
TEST_F(LocalSettingsPageTest, OperatorMovesRecordingToDiskDWithFifteenMinuteFiles) {
    Start();
    CDlgPath* page = OpenPage();
    ASSERT_TRUE(page->isVisible());
    page->SwitchTimeEdit()->setText("15");
    page->ReserveEdit()->setText("10240");
    page->DiskList()->SetCheck(0, false);
    page->DiskList()->SetCheck(1, true);
    Shoot(*page, "local_settings_page");
    // Clicks the button instead of calling OnSave, so the connection between the two is tested as
    // well.
    page->SaveButton()->click();
    EXPECT_TRUE(boxes.empty()) << LastBox().toStdString();
    EXPECT_EQ(Element("SwitchTime"), "15");
    EXPECT_EQ(Element("Disk"), "D");
    EXPECT_EQ(frame->DlgInfo()->Message(), QStringLiteral("Local settings saved"));
    EXPECT_TRUE(WaitFor([] {
        Recordset rs = OpenRecordset(
            QStringLiteral("select count(*) as n from Log where LogType = 1 and LogSubType = 10003 and DETAIL = ?"),
            {QStringLiteral("Local settings saved")});
        // Exactly one row: a single click must not log the save twice.
        return !rs.IsEOF() && VariantToInt(rs.Field(QStringLiteral("n"))) == 1;
    }));
    // The running disk server uses the new drive at once, without a restart of the program.
    EXPECT_EQ(DiskServer().CurrentRecordDisk(), QChar('D'));
    EXPECT_TRUE(DiskServer().AllocRecordPath("Gate", "10.0.0.5", 8000, 1).startsWith("D:\\VOV\\Record\\"));
    EXPECT_TRUE(page->isVisible());  // the page stays open after a save
}

TEST_F(LocalSettingsPageTest, AStreamChangeRestartsTheRecorderOnceAndNotAfterARefusedSave) {
    Start();
    CDlgPath* page = OpenPage();
    StreamChangeCounter counter;
    // The filter sees each event before the frame does, so messages are counted as they are
    // delivered.
    frame->installEventFilter(&counter);
    page->ReserveEdit()->setText("10240");
    page->RecordStreamList()->setCurrentIndex(1);
    page->DiskList()->SetCheck(0, false);
    EXPECT_FALSE(page->OnSave());  // no disk: refused, and the stream is not taken either
    EXPECT_EQ(app->m_sysConfig.RecordStreamType, 0);
    page->DiskList()->SetCheck(0, true);
    EXPECT_TRUE(page->OnSave());
    // The second save finds the stream already stored and must not send the message again.
    EXPECT_TRUE(page->OnSave());
    // Delivers what the saves posted to the frame; without it the count could be read too early.
    QCoreApplication::sendPostedEvents(frame);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(Element("RecordStreamType"), "1");
    // counter is a local of this test, while the frame lives on until TearDown.
    frame->removeEventFilter(&counter);
}

TEST_F(LocalSettingsPageTest, UnknownReconnectionValueIsStoredAsDefaultAndAutoStartFollowsEverySave) {
    QByteArray settings = ReadFileBytes(dir.file("Systemcfg.xml"));
    // 7 matches no entry of the reconnection list, so the list opens with nothing selected, index
    // -1. Saving that state stores -1 and replaces the 7.
    settings.replace("<ConnectionTime>-1</ConnectionTime>", "<ConnectionTime>7</ConnectionTime>");
    QFile file(dir.file("Systemcfg.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(settings);
    // The file must be complete before Start reads the settings.
    file.close();
    Start();
    CDlgPath* page = OpenPage();
    EXPECT_EQ(page->ReconnectList()->currentIndex(), -1);
    page->ReserveEdit()->setText("10240");
    page->AutoRunCheck()->setChecked(true);
    ASSERT_TRUE(page->OnSave());
    EXPECT_EQ(app->m_sysConfig.ConnectionTime, -1);
    EXPECT_EQ(Element("ConnectionTime"), "-1");
    EXPECT_EQ(Element("AutoRun"), "1");
    EXPECT_TRUE(HasAutoStartEntry());
    // Written again by a save that did not touch the box.
    QFile::remove(AutoStartEntryPath());
    ASSERT_TRUE(page->OnSave());
    EXPECT_TRUE(HasAutoStartEntry());
    // Unchecking the box has to remove the entry at the next save, not only store 0 in the
    // settings.
    page->AutoRunCheck()->setChecked(false);
    ASSERT_TRUE(page->OnSave());
    EXPECT_FALSE(HasAutoStartEntry());
    EXPECT_EQ(Element("AutoRun"), "0");
}

// Typed and clicked as an operator does: a refusal at any field, a folder over the length limit,
// or an auto-start entry that cannot be written leaves memory, the settings file and the
// auto-start entry exactly as they were.
TEST_F(LocalSettingsPageTest, ARefusedSaveChangesNothingAnywhere) {
    Start();
    CDlgPath* page = OpenPage();
    ASSERT_TRUE(page->isVisible());
    // The double click gives the field the focus as a user's would. The old text is selected and
    // deleted first, because keyClicks would otherwise add to it.
    auto retype = [](QLineEdit* field, const QString& text) {
        QTest::mouseDClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    };
    // Clicks near the left edge, where the box itself is drawn; the middle of a wide check box can
    // lie outside the area that reacts.
    auto tick = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); };
    // The name alone has the maximum length, so with the directory in front of it the whole path
    // is over the limit.
    const QString longFolder = dir.file(QString(SystemConfigRecord::kMaxFolderLength, 'f'));
    struct Case {
        const char* what;
        std::function<void()> change;
        int message;
    };
    // The rows share one page and build on each other, so their order matters. The third relies on
    // the reserve of 10240 and the 7 log days typed in the second, and picks a short folder to
    // replace the one that was too long.
    const Case cases[] = {
        {"log days 0 after every other field",
         [&] {
             tick(page->AutoRunCheck());
             retype(page->ReserveEdit(), "10240");
             retype(page->SwitchTimeEdit(), "20");
             retype(page->AlarmLogDaysEdit(), "0");
         },
         10837},
        {"picture folder over the limit",
         [&] {
             tick(page->AutoRunCheck());
             retype(page->ReserveEdit(), "10240");
             retype(page->AlarmLogDaysEdit(), "7");
             SetFolderAnswer([&](const QString&) { return longFolder; });
             QTest::mouseClick(page->BrowseButton(1), Qt::LeftButton);
             EXPECT_EQ(page->PictureEdit()->text(), longFolder);  // shown whole, never cut
         },
         11973},
        {"auto-start entry cannot be written",
         [&] {
             QDir().mkpath(dir.file("xdg"));
             // Opening it for writing creates the file, and a folder of the same name then cannot
             // be made. It stays in place, so a row after this one could not write the auto-start
             // entry either.
             QFile blocker(dir.file("xdg/autostart"));  // a file where the entry's folder belongs
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
             tick(page->AutoRunCheck());
             SetFolderAnswer([&](const QString&) { return dir.file("shots"); });
             QTest::mouseClick(page->BrowseButton(1), Qt::LeftButton);
             retype(page->SwitchTimeEdit(), "20");
         },
         11972},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = ReadFileBytes(SystemConfigPath());
        // A copy, not a reference, so that it still holds the old values after the save attempt.
        const SystemConfigRecord memory = app->m_sysConfig;
        // A click toggles the box, so it has to be off before the row ticks it.
        page->AutoRunCheck()->setChecked(false);
        boxes.clear();
        c.change();
        // Proves that the click hit the box; otherwise the check for a missing auto-start entry
        // would pass without testing anything.
        ASSERT_TRUE(page->AutoRunCheck()->isChecked());
        QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
        EXPECT_EQ(LastBox(), Text(c.message));
        EXPECT_EQ(ReadFileBytes(SystemConfigPath()), before);
        EXPECT_FALSE(HasAutoStartEntry());
        EXPECT_EQ(app->m_sysConfig.AutoRun, memory.AutoRun);
        EXPECT_EQ(app->m_sysConfig.SwitchTime, memory.SwitchTime);
        EXPECT_EQ(app->m_sysConfig.ResSize, memory.ResSize);
        EXPECT_EQ(app->m_sysConfig.Picture, memory.Picture);
    }
}

TEST_F(LocalSettingsPageTest, LanguageListFollowsTheSettingsFile) {
    Start();
    const struct {
        const char* what;
        QByteArray from;
        QByteArray to;
        int entries;
        int selected;
    } cases[] = {
        {"shipped", "", "", 15, 1},
        {"count above the entries", "count=\"15\"", "count=\"16\"", 15, -1},
        {"count 0", "count=\"15\"", "count=\"0\"", 0, -1},
        {"count missing", "count=\"15\"", "", 0, -1},
    };
    // Each row starts from the shipped text, not from the row before. With a count of 16 for 15
    // entries the list is still filled but nothing is selected; a count that is 0 or missing
    // leaves it empty.
    for (const auto& c : cases) {
        QByteArray settings = shippedSettings;
        if (!c.from.isEmpty()) settings.replace(c.from, c.to);
        QFile file(dir.file("Systemcfg.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings);
        file.close();
        CDlgPath page(nullptr);
        // Called by hand on a page of its own, which reads the settings file just written; the
        // page in the running program is not involved.
        page.OnInitDialog();
        EXPECT_EQ(page.LanguageList()->count(), c.entries) << c.what;
        EXPECT_EQ(page.LanguageList()->currentIndex(), c.selected) << c.what;
        EXPECT_FALSE(page.LanguageList()->isHidden()) << c.what;
    }
    QFile lan(dir.file("Lan.ini"));
    ASSERT_TRUE(lan.open(QIODevice::WriteOnly));
    // With this file present the page does not offer a choice of language.
    lan.write("[language]\nlan=3\n");
    lan.close();
    CDlgPath page(nullptr);
    page.OnInitDialog();
    EXPECT_TRUE(page.LanguageList()->isHidden());
}

TEST_F(LocalSettingsPageTest, LanguageChangeAsksThenRestartsKeepingTheOldDatabase) {
    Start();
    CDlgPath* page = OpenPage();
    ASSERT_EQ(page->LanguageList()->currentIndex(), 1);
    // The current language again: nothing.
    page->OnLanguageChange(1);
    EXPECT_TRUE(boxes.empty());
    // Cancelled: the list goes back.
    boxAnswer = IDCANCEL;
    page->LanguageList()->setCurrentIndex(2);
    // Called by hand, because setCurrentIndex does not emit the combo box's activated signal.
    page->OnLanguageChange(2);
    EXPECT_EQ(LastBox(), Text(11215));
    EXPECT_EQ(page->LanguageList()->currentIndex(), 1);
    EXPECT_EQ(app->m_nLanguage, 1);
    // Confirmed: the registry, the restart, the dated copy of the database.
    boxAnswer = IDOK;
    page->LanguageList()->setCurrentIndex(2);
    page->OnLanguageChange(2);
    EXPECT_FALSE(page->isVisible());
    // The restart and the copy of the database are checked only after this call, since both belong
    // to leaving the program.
    app->ExitInstance();
    EXPECT_EQ(RegistryFile().ReadString(kLanguageRegistryKey, kLanguageRegistryValue).value_or(QString()), LangIdOfLanguageIndex(2));
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(app->DatabaseBackupPath().isEmpty());
    EXPECT_TRUE(QFile::exists(app->DatabaseBackupPath()));
    // Releases the application here, so that TearDown finds a null pointer and does not take the
    // main window of a program that has already left.
    app.reset();
}

// The operator types on the page, then picks another language from its list: what they typed is
// saved before the restart, and a value the save refuses (the shipped reserve among them, once
// anything else changed) stops the change with the save's message.
TEST_F(LocalSettingsPageTest, ALanguageChosenOnThePageSavesWhatWasTypedOrRefusesAndStays) {
    // In the second row the reserve is typed as it already stood, 2048. It is refused all the
    // same, because the changed log days cause a save and a save checks every field.
    const struct {
        const char* what;
        const char* reserve;
        const char* alarmLogDays;
        int refusal;  // 0: the change goes through
    } cases[] = {
        {"log days 0", "10240", "0", 10837},
        {"the shipped reserve", "2048", "7", 10823},
        {"valid values", "10240", "7", 0},  // last: the program is gone after it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new program for each row; the refused rows close theirs at the end of the loop.
        Start();
        CDlgPath* page = OpenPage();
        ASSERT_TRUE(page->isVisible());
        // Taken after Start, so anything the start-up itself writes does not count as a change.
        const QByteArray before = ReadFileBytes(SystemConfigPath());
        const QString language = page->LanguageList()->itemText(2);
        ASSERT_TRUE(Operator::TypeInto(page->ReserveEdit(), c.reserve));
        ASSERT_TRUE(Operator::TypeInto(page->AlarmLogDaysEdit(), c.alarmLogDays));
        boxes.clear();
        // The refusal may set the list back to the old language while the entry is being chosen,
        // so the helper must not insist that it stays selected.
        ASSERT_TRUE(Operator::ChooseComboEntryThatMayBePutBack(page->LanguageList(), language));
        if (c.refusal) {
            EXPECT_EQ(LastBox(), Text(c.refusal));
            EXPECT_TRUE(page->isVisible());
            EXPECT_EQ(page->LanguageList()->currentIndex(), 1);
            EXPECT_EQ(app->m_nLanguage, 1);
            EXPECT_EQ(ReadFileBytes(SystemConfigPath()), before);
            CloseProgram(app, frame);
            // Checked after closing, because a restart would only take place when the program
            // ends.
            EXPECT_EQ(restarts, 0);
            EXPECT_NE(RegistryFile().ReadString(kLanguageRegistryKey, kLanguageRegistryValue).value_or(QString()),
                      LangIdOfLanguageIndex(2));
            continue;
        }
        EXPECT_FALSE(page->isVisible());
        app->ExitInstance();
        EXPECT_EQ(restarts, 1);
        // The typed reserve reached the file before the program ended, so the restarted one finds
        // it.
        EXPECT_EQ(Element("ResSize"), "10240");
        EXPECT_EQ(RegistryFile().ReadString(kLanguageRegistryKey, kLanguageRegistryValue).value_or(QString()),
                  LangIdOfLanguageIndex(2));
    }
}

}  // namespace
