// The configuration section as an operator uses it: in installation A the section opens the tour
// groups, and its menu backs the configuration up; in a fresh installation B the menu restores
// that archive, and B's next start runs with A's devices and maps.
#include "e2e/ShownProgram.h"
#include "e2e/SimDvrSeams.h"
#include "shell/ArchiveFixtures.h"

#include "config/OpenFileDialog.h"
#include "config/SaveFileDialog.h"
#include "shell/frame/TRightViewDlg.h"
#include "shell/frame/TSettingManagerDlg.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "trees/DialogSeams.h"
#include "trees/TVelTree.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QTreeWidget>

namespace {

class ConfigBackupOperatorTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        SetTreeDialogRunner({});
        SaveFileDialog::SetAnswerFunction({});
        OpenFileDialog::SetAnswerFunction({});
        ResetSettingManagerHooks();
        ShownProgramFixture::TearDown();
    }

    TSettingManagerDlg& Section() { return view->RightPanel().ConfigurationSection(); }

    // The operator opens the section and picks a command of its backup menu.
    void RunMenuCommand(int command) {
        GetSettingManagerHooks().trackBackupMenu = [command](const QPoint&, QWidget*) { return command; };
        if (!Section().IsExpanded()) Section().OnLButtonUp(20);
        Section().OnLButtonUp(130);
    }

    static int Count(const char* sql) {
        Recordset rows = OpenRecordset(QString::fromLatin1(sql));
        return rows.IsEOF() ? -1 : rows.Field(QStringLiteral("n")).toInt();
    }

    TempDir outside;
};

}  // namespace

TEST_F(ConfigBackupOperatorTest, BackupInOneInstallationRestoreAndRestartInAnother) {
    // Installation A: one DVR of four channels and a map whose picture lies outside the program.
    StartShown(WithSimDvr(Seams(), 1, 4, "Yard", "Yard DVR", "Cam "));
    ASSERT_TRUE(view);
    QFile picture(outside.file("plan.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray(2048, 'm'));
    picture.close();
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into MapMng(MapName,ParentMapID,MapPath,DefaultMap) values(?,?,?,?)"),
                           {QStringLiteral("Site"), -1, picture.fileName(), QStringLiteral("FALSE")}));

    // Each row opens its dialog.
    QStringList dialogs;
    SetTreeDialogRunner([&](QDialog& dialog) {
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    });
    Section().OnLButtonUp(20);
    ASSERT_TRUE(Section().IsExpanded());
    for (int y : {50, 80, 100, 160}) Section().OnLButtonUp(y);
    EXPECT_EQ(dialogs, (QStringList{"TDeviceMngDlg", "TTimeScheduleDlg", "TAlarmScheduleDlg", "TGroupConfigDlg"}));

    const QString archive = outside.file("SysConfig.conf");
    SaveFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return archive; });
    RunMenuCommand(TSettingManagerDlg::kBackupCommand);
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
        boxes.clear();
        RunMenuCommand(TSettingManagerDlg::kRestoreCommand);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().message, GetLangText(10873));
        EXPECT_TRUE(QFileInfo(other.file("SystempConfig/SysConfig.mdb")).isFile());
        Close();

        // The next start applies it: A's devices in the tree, the map picture in B's Map folder.
        const int loginsBefore = logins;
        StartShown(Seams());
        ASSERT_TRUE(view);
        EXPECT_EQ(logins, loginsBefore + 1);  // A's users: a login, no registration
        EXPECT_FALSE(QFileInfo::exists(other.file("SystempConfig")));
        EXPECT_EQ(Count("select count(*) as n from DevMng where ServerName = 'Yard DVR'"), 1);
        EXPECT_EQ(Count("select count(*) as n from ChannelMng"), 4);
        EXPECT_EQ(ReadFileBytes(other.file("Map/plan.png")), QByteArray(2048, 'm'));
        QTreeWidget* tree = g_pDeviceTree;
        ASSERT_TRUE(tree);
        EXPECT_FALSE(tree->findItems(QStringLiteral("Yard DVR"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        Close();
    }
}
