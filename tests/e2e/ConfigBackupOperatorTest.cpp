// The configuration section as an operator uses it: in installation A the section opens the tour
// groups, and its menu backs the configuration up; in a fresh installation B the menu restores
// that archive, and B's next start runs with A's devices and maps.
#include "common/ShownMessageBoxes.h"
#include "common/FileBytes.h"
#include "common/SmallDisk.h"
#include "config/schedules/TAlarmScheduleDlg.h"
#include "config/schedules/TTimeScheduleDlg.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "e2e/SimDvrSeams.h"
#include "shell/ArchiveFixtures.h"

#include "config/OpenFileDialog.h"
#include "config/SaveFileDialog.h"
#include "shell/frame/TRightViewDlg.h"
#include "shell/frame/TSettingManagerDlg.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "trees/TGroupConfigDlg.h"
#include "trees/TVelTree.h"

#include <QtCore/QStorageInfo>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTreeWidget>

namespace {

using namespace Operator;

class ConfigBackupOperatorTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        SaveFileDialog::SetAnswerFunction({});
        OpenFileDialog::SetAnswerFunction({});
        ResetSettingManagerHooks();
        ShownProgramFixture::TearDown();
    }

    // The operator clicks the section's backup row and chooses an item of the menu it opens.
    bool ChooseBackupMenuItem(int textId) {
        return ChooseMenuItem([&] { ClickConfigurationRow(view, ConfigRow::kBackupMenu); }, {GetLangText(textId)});
    }

    static int Count(const char* sql) {
        Recordset rows = OpenRecordset(QString::fromLatin1(sql));
        return rows.IsEOF() ? -1 : rows.Field(QStringLiteral("n")).toInt();
    }

    TempDir outside;
};

}  // namespace

TEST_F(ConfigBackupOperatorTest, BackupInOneInstallationRestoreAndRestartInAnother) {
    // Installation A: one DVR of four channels and a map whose row names its picture in the map
    // folder by a full path, as older rows do.
    StartShown(WithSimDvr(Seams(), 1, 4, "Yard", "Yard DVR", "Cam "));
    ASSERT_TRUE(view);
    ASSERT_TRUE(QDir().mkpath(dir.file("MAP")));
    QFile picture(dir.file("MAP/plan.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray(2048, 'm'));
    picture.close();
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into MapMng(MapName,ParentMapID,MapPath,DefaultMap) values(?,?,?,?)"),
                           {QStringLiteral("Site"), -1, picture.fileName(), QStringLiteral("FALSE")}));

    // Each row opens its dialog; the operator closes it with its close button or Escape.
    InConfigurationDialog<TDeviceMngDlg>(view, ConfigRow::kDeviceManagement,
                                         [](TDeviceMngDlg& manager) { Click(manager.CloseButton()); });
    InConfigurationDialog<TTimeScheduleDlg>(view, ConfigRow::kTimeSchedules, [](TTimeScheduleDlg&) {});
    InConfigurationDialog<TAlarmScheduleDlg>(view, ConfigRow::kAlarmPlans, [](TAlarmScheduleDlg&) {});
    InConfigurationDialog<TGroupConfigDlg>(view, ConfigRow::kTourGroups, [](TGroupConfigDlg&) {});

    const QString archive = outside.file("SysConfig.conf");
    SaveFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
    ASSERT_TRUE(ChooseBackupMenuItem(10795));
    QStringList entries = UnzipListing(archive);
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"SystempConfig/", "SystempConfig/Map/", "SystempConfig/Map/plan.png",
                                    "SystempConfig/SysConfig.mdb", "SystempConfig/Systemcfg.xml"}));
    Close();

    // Installation B, fresh: registered without devices; the archive is restored from the menu.
    {
        TempProgramDir other;
        for (const char* name : {"LanTable.xml", "Table.xml", "SysConfig_ENU.sql", "Systemcfg.xml", "Verinfo.ini"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/") + name, other.file(name)));
        QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/Skin"), other.file("Skin"));
        StartShown(Seams());
        ASSERT_TRUE(view);
        EXPECT_EQ(Count("select count(*) as n from DevMng"), 0);
        OpenFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
        {
            ShownMessageBoxes shownBoxes;
            QString told;
            ASSERT_TRUE(AnswerMessageBox([&] { ChooseBackupMenuItem(10796); }, GetLangText(10293), &told));
            EXPECT_EQ(told, GetLangText(10873));
        }
        EXPECT_TRUE(QFileInfo(other.file("SystempConfig/SysConfig.mdb")).isFile());
        Close();

        // The next start applies it: A's devices in the tree, the map picture in the folder maps read, MAP/.
        const int loginsBefore = logins;
        StartShown(Seams());
        ASSERT_TRUE(view);
        EXPECT_EQ(logins, loginsBefore + 1);  // A's users: a login, no registration
        EXPECT_FALSE(QFileInfo::exists(other.file("SystempConfig")));
        EXPECT_EQ(Count("select count(*) as n from DevMng where ServerName = 'Yard DVR'"), 1);
        EXPECT_EQ(Count("select count(*) as n from ChannelMng"), 4);
        EXPECT_EQ(ReadFileBytes(other.file("MAP/plan.png")), QByteArray(2048, 'm'));
        QTreeWidget* tree = g_pDeviceTree;
        ASSERT_TRUE(tree);
        EXPECT_FALSE(tree->findItems(QStringLiteral("Yard DVR"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        Close();
    }
}

// The program folder sits on a small disk that the backup no longer fits on: the restore is
// refused as the folder's want of room, never as a damaged backup, and leaves nothing behind; once
// there is room the same archive restores.
TEST_F(ConfigBackupOperatorTest, ARestoreThatFindsTheFolderFullSaysSo) {
    SmallDisk disk(dir.path(), "16m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    for (const char* name : {"LanTable.xml", "Table.xml", "SysConfig_ENU.sql", "Systemcfg.xml", "Verinfo.ini"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/") + name, dir.file(name)));
    // The record disk on this small disk keeps nothing free, so a restore may use all of its room.
    QByteArray settings = ReadAll(dir.file("Systemcfg.xml"));
    ASSERT_TRUE(settings.contains("<ResSize>2048</ResSize>"));
    ASSERT_TRUE(WriteFile(dir.file("Systemcfg.xml"), settings.replace("<ResSize>2048</ResSize>", "<ResSize>0</ResSize>")));
    QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/Skin"), dir.file("Skin"));
    StartShown(Seams());
    ASSERT_TRUE(view);
    const QString archive = outside.file("SysConfig.conf");
    SaveFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
    ASSERT_TRUE(ChooseBackupMenuItem(10795));
    ASSERT_TRUE(QFileInfo(archive).isFile());

    // All but a little of the disk taken by another file.
    QFile ballast(dir.file("ballast"));
    ASSERT_TRUE(ballast.open(QIODevice::WriteOnly));
    // In large blocks, then in pages, so what is left is surely less than the database.
    for (const qsizetype size : {64 * 1024, 4 * 1024}) {
        const QByteArray block(size, 'b');
        while (QStorageInfo(dir.path()).bytesAvailable() > 2 * block.size())
            ASSERT_TRUE(ballast.write(block) == block.size() && ballast.flush());
    }
    ASSERT_LT(QStorageInfo(dir.path()).bytesAvailable(), QFileInfo(dir.file("SysConfig.mdb")).size());

    OpenFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
    ShownMessageBoxes shownBoxes;
    QString told;
    ASSERT_TRUE(AnswerMessageBox([&] { ChooseBackupMenuItem(10796); }, GetLangText(10293), &told));
    EXPECT_EQ(told, GetLangText(10874) +
                        QStringLiteral("\nThe program folder cannot be written or has no room for the configuration."));
    EXPECT_FALSE(QFileInfo::exists(dir.file("SystempConfig")));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral(".restore-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());

    ballast.close();
    ASSERT_TRUE(ballast.remove());
    ASSERT_TRUE(AnswerMessageBox([&] { ChooseBackupMenuItem(10796); }, GetLangText(10293), &told));
    EXPECT_EQ(told, GetLangText(10873));
    EXPECT_TRUE(QFileInfo(dir.file("SystempConfig/SysConfig.mdb")).isFile());
    Close();
}
