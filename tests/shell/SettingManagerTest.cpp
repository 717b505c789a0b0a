// The configuration section of the right accordion: its bands and rights, the dialogs and the
// backup menu it opens, and the backup and restore run from its menu against a real database.
#include "ShellDialogFixture.h"
#include "shell/ArchiveFixtures.h"

#include "Style/SkinLook.h"
#include "common/ReadOnlyPath.h"
#include "config/ConfigBackup.h"
#include "config/OpenFileDialog.h"
#include "config/SaveFileDialog.h"
#include "shell/frame/TRightViewDlg.h"
#include "shell/frame/TSettingManagerDlg.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QRegularExpression>

using namespace SettingManager;

namespace {

// A click on the section runs its normal path up to a hook, and the hook leaves a word in opened
// or a text in notices instead of opening a window. The file dialogs are answered by functions
// each test sets, so a whole backup or restore runs from one click.
class SettingManagerTest : public ShellDialogTest {
protected:
    void SetUp() override {
        ShellDialogTest::SetUp();
        // The base SetUp comes first because programDir is prepared there. This file gives the
        // section its height and is also part of a backup, so a test that removes it makes the
        // backup fail.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/Systemcfg.xml"), programDir.file("Systemcfg.xml")));
        SettingManagerHooks& hooks = GetSettingManagerHooks();
        hooks.runDeviceManagement = [this] { opened << "devices"; };
        hooks.runTimeSchedules = [this] { opened << "schedules"; };
        hooks.runAlarmPlans = [this] { opened << "plans"; };
        hooks.runTourGroups = [this] { opened << "groups"; };
        // The hook reads menuAnswer at the moment of the click, so a test can pick another command
        // between clicks without setting the hook again.
        hooks.trackBackupMenu = [this](const QPoint& at, QWidget*) {
            opened << "menu";
            menuPoint = at;
            return menuAnswer;
        };
        hooks.notify = [this](int, const QString& text, const QString&) { notices << text; };
    }
    // The hooks hold this, and the answer functions hold references to a test's local variables,
    // so both are dropped before the fixture goes away.
    void TearDown() override {
        ResetSettingManagerHooks();
        SaveFileDialog::SetAnswerFunction({});
        OpenFileDialog::SetAnswerFunction({});
        ShellDialogTest::TearDown();
    }
    // The box a refused restore shows: the refusal and which side refused.
    static QString RefusalMessage(int reason) {
        // Built in the form MessageTexts gives, message then "|" then caption, so a refusal can be
        // compared as one string.
        return GetLangText(10874) + "\n" + GetLangText(reason) + "|" + GetLangText(10292);
    }
    // Joining each message with its caption lets one list comparison check the number of boxes,
    // their order and both texts.
    QStringList MessageTexts() const {
        QStringList texts;
        for (const ShownMessage& m : messages) texts << m.message + "|" + m.caption;
        return texts;
    }

    QStringList opened;
    QStringList notices;
    QPoint menuPoint;
    int menuAnswer = 0;
    // Archives are written here and not in programDir, so they never show up in a listing that
    // checks the program folder for changes.
    TempDir elsewhere;
};

}  // namespace

TEST(SettingManagerBands, RowAtEveryEdgeAndWhatEachRowAsks) {
    // Each band is probed at its first and last pixel. Row 1 holds 41 to 67 and row 2 starts at 68
    // with no gap, while 39, 40, 148 and 175 lie between bands and 203 lies past the last one.
    const std::pair<int, int> rows[] = {{0, 0},    {38, 0},   {39, kNoRow}, {40, kNoRow}, {41, 1},      {67, 1},
                                        {68, 2},   {93, 2},   {94, 3},      {120, 3},     {121, 4},     {147, 4},
                                        {148, kNoRow}, {149, 5}, {174, 5},  {175, kNoRow}, {176, 6},    {202, 6},
                                        {203, kNoRow}};
    for (const auto& [y, row] : rows) EXPECT_EQ(RowAt(y), row) << y;
    // The right belongs to the action, not to the row: each of the four guarded actions has a bit
    // of its own, and 0 means that no right is asked for.
    const struct {
        int row;
        Action action;
        unsigned right;
    } clicks[] = {{0, Action::ToggleSection, 0},    {1, Action::DeviceManagement, 0x01}, {2, Action::TimeSchedules, 0x02},
                  {3, Action::AlarmPlans, 0x04},    {4, Action::BackupMenu, 0x20},       {5, Action::TourGroups, 0},
                  {6, Action::None, 0},             {kNoRow, Action::None, 0}};
    for (const auto& c : clicks) {
        EXPECT_EQ(ClickAction(c.row), c.action) << c.row;
        EXPECT_EQ(RequiredRight(c.action), c.right) << c.row;
    }
}

TEST_F(SettingManagerTest, EachRowOpensItsDialogOnlyWithItsRight) {
    TSettingManagerDlg section;
    section.OnInitDialog();
    EXPECT_EQ(section.ExpandedHeight(), 205);  // the shipped layout file
    // One point inside each of rows 1 to 5: 50 is in row 1, 80 in row 2, 100 in row 3, 130 in row
    // 4 and 160 in row 5.
    const int rowY[] = {50, 80, 100, 130, 160};
    CurrentUser().userRight = 0;
    for (int y : rowY) section.OnLButtonUp(y);
    EXPECT_EQ(opened, QStringList{"groups"});  // the tour groups need no right
    // Four of the five rows need a right, so four boxes are shown. This is an ASSERT because
    // front() below needs a list that is not empty.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(MessageTexts().front(), GetLangText(10616) + "|" + GetLangText(10292));

    opened.clear();
    CurrentUser().userRight = 0x01 | 0x02 | 0x04 | 0x20;
    for (int y : rowY) section.OnLButtonUp(y);
    EXPECT_EQ(opened, (QStringList{"devices", "schedules", "plans", "menu", "groups"}));
    // The menu's place is fixed to the section, not to the click: the click was at y 130, but the
    // menu is asked for at 148, just under row 4's last pixel, 147.
    EXPECT_EQ(menuPoint, section.mapToGlobal(QPoint(-100, 148)));

    // Gaps and the empty sixth row do nothing; hovering there keeps or shows the row.
    opened.clear();
    for (int y : {39, 40, 148, 175, 190, 300}) section.OnLButtonUp(y);
    EXPECT_TRUE(opened.isEmpty());
    // The hover must first be on row 6, otherwise the move to the gap at 148 could not show that a
    // gap keeps the last row.
    section.OnMouseMove(190);
    EXPECT_EQ(section.HoverRow(), 6);
    section.OnMouseMove(148);
    EXPECT_EQ(section.HoverRow(), 6);
}

TEST_F(SettingManagerTest, HeaderOpensTheSectionInTheAccordion) {
    TRightViewDlg panel;
    panel.resize(220, 700);
    // The look is set on the whole application, so it is taken off again below, before later tests
    // run.
    ApplySkinLook(*qApp);
    panel.show();
    panel.OnInitDialog();
    TSettingManagerDlg& section = panel.ConfigurationSection();
    EXPECT_EQ(section.y(), 76);  // under the collapsed device and tour-group panels (PTZ off by default)
    // y 20 is in row 0, the header, which toggles the section and needs no right. The same click
    // at the end closes it again.
    section.OnLButtonUp(20);
    EXPECT_TRUE(section.IsExpanded());
    EXPECT_EQ(section.height(), 205);
    // The section below moves down by the full open height: 76 + 205 = 281.
    EXPECT_EQ(panel.OperationsSection().y(), 76 + 205);
    // 100 lies in row 3, so the saved picture shows a row under the mouse.
    section.OnMouseMove(100);
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    QApplication::processEvents();
    EXPECT_TRUE(panel.grab().save(folder + "accordion_configuration.png"));
    // The fixture's hook stands in for the menu on a click, so the real one is built here
    // directly. popup returns at once, which leaves the test free to count its entries and take
    // its picture.
    BackupMenu menu(&section);
    menu.menu.popup(section.mapToGlobal(QPoint(kMenuOffsetX, kMenuOffsetY)));
    QApplication::processEvents();
    EXPECT_EQ(menu.menu.actions().size(), 2);
    EXPECT_TRUE(menu.menu.grab().save(folder + "configuration_backup_menu.png"));
    menu.menu.close();
    qApp->setStyleSheet(QString());
    section.OnLButtonUp(20);
    EXPECT_EQ(section.height(), TRightViewDlg::kHeaderHeight);
}

TEST_F(SettingManagerTest, BackupAndRestoreFromTheMenu) {
    TSettingManagerDlg section;
    section.OnInitDialog();
    CurrentUser().userRight = 0x20;
    const QString archive = elsewhere.file("SysConfig.conf");
    QString proposed;
    // The first answer is a cancelled dialog. It records what was proposed, and the checks after
    // it show that cancelling gives no notice and leaves no SystempConfig folder.
    SaveFileDialog::SetAnswerFunction([&](const QString& filter, const QString& initial) {
        proposed = filter + "|" + initial;
        return QString();  // Cancel first
    });
    menuAnswer = TSettingManagerDlg::kBackupCommand;
    section.OnLButtonUp(130);
    EXPECT_EQ(proposed, "conf (*.conf)|SysConfig.conf");
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(programDir.file("SystempConfig")));

    SaveFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
    section.OnLButtonUp(130);
    EXPECT_EQ(notices, QStringList{GetLangText(10885)});
    EXPECT_TRUE(UnzipListing(archive).contains("SystempConfig/SysConfig.mdb"));
    // The archive's entries lie under SystempConfig, yet no folder of that name may stay in the
    // program folder after a backup, since that is where a restore leaves its files.
    EXPECT_FALSE(QFileInfo::exists(programDir.file("SystempConfig")));

    notices.clear();
    OpenFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
    menuAnswer = TSettingManagerDlg::kRestoreCommand;
    section.OnLButtonUp(130);
    EXPECT_EQ(notices, QStringList{GetLangText(10872)});
    EXPECT_TRUE(MessageTexts().contains(GetLangText(10873) + "|" + GetLangText(10292)));
    // The restored database is looked for in the SystempConfig folder, not in the place of the one
    // that is open.
    EXPECT_TRUE(QFileInfo(programDir.file("SystempConfig/SysConfig.mdb")).isFile());

    notices.clear();
    // This overwrites the good archive at the same path. The entry's name climbs out of its
    // folder: SystempConfig/../x would land beside SystempConfig.
    ASSERT_TRUE(WriteArchive(archive, {{"SystempConfig/../x", "evil"}}));
    // The box from the successful restore is still in the list and would break the exact
    // comparison below.
    messages.clear();
    section.OnLButtonUp(130);
    EXPECT_EQ(notices, QStringList{GetLangText(10874)});
    EXPECT_EQ(MessageTexts(), QStringList{RefusalMessage(12310)});

    // A failed backup says so: the chosen folder does not exist.
    notices.clear();
    SaveFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return elsewhere.file("none/x.conf"); });
    menuAnswer = TSettingManagerDlg::kBackupCommand;
    section.OnLButtonUp(130);
    EXPECT_EQ(notices, QStringList{GetLangText(10886)});
}

namespace {
// Every name below a folder with its bytes: "nothing changed" in the program folder.
QStringList FolderBytes(const QString& folder) {
    QStringList listing;
    // Hidden and system entries are listed too, so a leftover dot file counts as a change. Folders
    // are not listed, so a new empty one goes unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // fileName() of a QFile is the path it was given, so a file that moved shows as a change
        // even when its bytes are the same.
        listing << file.fileName() + " " + (file.open(QIODevice::ReadOnly) ? file.readAll().toBase64() : "?");
    }
    // The iterator promises no order, and two listings can only be compared once sorted.
    listing.sort();
    return listing;
}

// The section shown, as the operator sees it, to a user with the backup right.
void ShowSection(TSettingManagerDlg& section) {
    section.OnInitDialog();
    // High enough for the click at y 130 to fall inside the widget, on the backup row.
    section.resize(200, 220);
    section.show();
    CurrentUser().userRight = 0x20;
}
}  // namespace

// A copy that failed is a failed backup: no archive, the earlier one at that place kept.
TEST_F(SettingManagerTest, ABackupMissingAFileSaysItFailedAndWritesNoArchive) {
    TSettingManagerDlg section;
    ShowSection(section);
    const QString archive = elsewhere.file("SysConfig.conf");
    // The temporary QFile closes at the end of the statement and leaves an empty file, which plays
    // the earlier archive.
    ASSERT_TRUE(QFile(archive).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::remove(programDir.file("Systemcfg.xml")));
    const QStringList before = FolderBytes(elsewhere.path());
    SaveFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
    menuAnswer = TSettingManagerDlg::kBackupCommand;
    QTest::mouseClick(&section, Qt::LeftButton, {}, QPoint(20, 130));
    EXPECT_EQ(notices, QStringList{GetLangText(10886)});
    // One comparison covers both promises: no new or partial file appeared, and the earlier
    // archive still has its bytes.
    EXPECT_EQ(FolderBytes(elsewhere.path()), before);
}

// A restore takes only what a backup of this program always holds, with a settings file that has
// every item the program reads; anything less is refused and the program folder stays as it was.
TEST_F(SettingManagerTest, ARestoreRefusesPartOfAConfiguration) {
    TSettingManagerDlg section;
    ShowSection(section);
    QString why;
    ASSERT_TRUE(configbackup::CopyDatabase(Database::Shared(), elsewhere.file("copy.mdb"), &why)) << why.toStdString();
    QFile copy(elsewhere.file("copy.mdb"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const ArchiveEntry database{"SystempConfig/SysConfig.mdb", copy.readAll()};
    QFile shipped(programDir.file("Systemcfg.xml"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray settingsText = shipped.readAll();
    const ArchiveEntry settings{"SystempConfig/Systemcfg.xml", settingsText};
    const ArchiveEntry map{"SystempConfig/Map/plan.png", "picture"};
    // Gives the shipped settings less one element. For "ping_interval" the pattern runs from
    // <ping_interval to </ping_interval>, over line ends too, and the [ >] after the name keeps a
    // longer name with the same start from matching.
    auto without = [&](const char* item) {
        const QRegularExpression element(QStringLiteral("<%1[ >].*</%1>").arg(QLatin1String(item)),
                                         QRegularExpression::DotMatchesEverythingOption);
        return ArchiveEntry{settings.name, QString::fromUtf8(settingsText).remove(element).toUtf8()};
    };
    QDir().mkpath(programDir.file("SystempConfig"));
    QFile waiting(programDir.file("SystempConfig/Systemcfg.xml"));
    // A refused restore must also leave an earlier one that still waits, so its text is part of
    // each before listing.
    ASSERT_TRUE(waiting.open(QIODevice::WriteOnly) && waiting.write("a restore already waiting") > 0);
    waiting.close();
    struct Case {
        const char* what;
        std::vector<ArchiveEntry> entries;
    };
    // The first four lack the database or the settings. The last two hold every file, but the
    // settings miss one item.
    const Case refused[] = {
        {"settings only", {settings}},
        {"database only", {database}},
        {"map picture only", {map}},
        {"settings and map", {settings, map}},
        {"settings without ping_interval", {database, without("ping_interval"), map}},
        {"settings without the language", {database, without("Language")}},
    };
    const QString archive = elsewhere.file("part.conf");
    OpenFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
    menuAnswer = TSettingManagerDlg::kRestoreCommand;
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteArchive(archive, c.entries));
        // Taken anew for each case, after the archive is written and right before the click, so
        // only that click can make a difference.
        const QStringList before = FolderBytes(programDir.path());
        notices.clear();
        messages.clear();
        QTest::mouseClick(&section, Qt::LeftButton, {}, QPoint(20, 130));
        EXPECT_EQ(notices, QStringList{GetLangText(10874)});
        EXPECT_EQ(MessageTexts(), QStringList{RefusalMessage(12310)});
        EXPECT_EQ(FolderBytes(programDir.path()), before);
    }
    // A whole backup that the program folder refuses: the message says it is the folder.
    ASSERT_TRUE(WriteArchive(archive, {database, settings, map}));
    {
        // Holds for this block only, because the last restore below has to write to the same
        // folder. Where refused() is false the check is passed over.
        ReadOnlyPath readOnly(programDir.path());
        if (readOnly.refused()) {
            notices.clear();
            messages.clear();
            QTest::mouseClick(&section, Qt::LeftButton, {}, QPoint(20, 130));
            EXPECT_EQ(notices, QStringList{GetLangText(10874)});
            EXPECT_EQ(MessageTexts(), QStringList{RefusalMessage(12311)});
        }
    }
    // The whole of a backup is taken.
    notices.clear();
    // The archive is still the whole one written above. It is taken although a settings file was
    // already waiting in SystempConfig.
    QTest::mouseClick(&section, Qt::LeftButton, {}, QPoint(20, 130));
    EXPECT_EQ(notices, QStringList{GetLangText(10872)});
    EXPECT_TRUE(QFileInfo(programDir.file("SystempConfig/Map/plan.png")).isFile());
}
