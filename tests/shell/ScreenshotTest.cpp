// Grabs every dialog as the operator would see it into <build>/screenshots, and checks that the
// skin's layout files put every shown control somewhere inside its dialog.
#include "ShellDialogFixture.h"
#include "Style/CMyMenu.h"
#include "Style/SkinLook.h"
#include "foundation/MyMessageBoxDialog.h"
#include "shell/CDlgInfo.h"
#include "shell/CLoginDlg.h"
#include "shell/CUserRegister.h"
#include "shell/TChangePswDlg.h"
#include "shell/TExitSoftDlg.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace {
void expectControlsPlaced(QWidget& dialog, const char* name) {
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden()) continue;
        const QRect g = child->geometry();
        EXPECT_FALSE(g.isEmpty()) << name << ": " << child->metaObject()->className() << " has no place";
        EXPECT_TRUE(dialog.rect().contains(g)) << name << ": " << child->metaObject()->className() << " leaves the dialog";
    }
}

void shoot(QWidget& dialog, const char* name) {
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    dialog.show();
    QApplication::processEvents();
    expectControlsPlaced(dialog, name);
    EXPECT_TRUE(dialog.grab().save(folder + QLatin1String(name) + QStringLiteral(".png"))) << name;
}

class ScreenshotTest : public ShellDialogTest {
protected:
    void SetUp() override {
        ShellDialogTest::SetUp();
        ApplySkinLook(*qApp);
        AddUser(QStringLiteral("admin"), QStringLiteral("a1"));
        AddUser(QStringLiteral("guard"), QStringLiteral("g1"), true, true);
        CurrentUser().name = QStringLiteral("guard");
    }
    void TearDown() override {
        qApp->setStyleSheet(QString());
        ShellDialogTest::TearDown();
    }
};
}  // namespace

TEST_F(ScreenshotTest, EveryDialogShowsItsControlsInPlace) {
    {
        CLoginDlg dlg;
        dlg.Initialise();
        shoot(dlg, "login");
    }
    {
        CLoginDlg dlg;
        dlg.SetMode(CLoginDlg::kModeUnlock);
        dlg.Initialise();
        shoot(dlg, "login_unlock");
    }
    {
        CUserRegister dlg;
        dlg.Initialise();
        TypeText(dlg.nameEdit(), QStringLiteral("admin"));
        shoot(dlg, "register");
    }
    {
        TChangePswDlg dlg;
        dlg.Initialise();
        shoot(dlg, "change_password");
    }
    {
        TExitSoftDlg dlg;
        dlg.SetTitle(Text(10446));
        dlg.Initialise();
        dlg.show();
        TypeText(dlg.passwordEdit(), QStringLiteral("x"));
        QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
        shoot(dlg, "exit");
    }
    {
        TExitSoftDlg dlg;
        dlg.SetLockMode(true);
        dlg.SetTitle(Text(10248));
        dlg.Initialise();
        shoot(dlg, "lock");
    }
    {
        CDlgInfo info;
        info.ShowInfo(0, QStringLiteral("Channel 3 of Front gate started recording."), QString());
        shoot(info, "notification");
    }
    {
        MyMessageBoxDialog box(Text(10012), Text(10122), 1);
        shoot(box, "message_box");
    }
    {
        CMyMenu menu(150, 25);
        MenuItemData items[5];
        const char* texts[] = {"Start recording", "Snapshot", "", "Sound", "Remote playback"};
        for (int i = 0; i < 5; ++i) {
            items[i].text = QString::fromLatin1(texts[i]);
            items[i].type = i == 2 ? 0 : 1;
        }
        menu.AppendMenu(MF_OWNERDRAW, 32771, &items[0]);
        QAction* hovered = menu.AppendMenu(MF_OWNERDRAW, 32772, &items[1]);
        menu.AppendMenu(MF_OWNERDRAW | MF_SEPARATOR, 0, &items[2]);
        menu.AppendMenu(MF_OWNERDRAW | MF_CHECKED, 32773, &items[3]);
        menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 32774, &items[4]);
        menu.popup(QPoint(0, 0));
        menu.setActiveAction(hovered);
        shoot(menu, "menu");
        EXPECT_EQ(menu.height(), 4 * 25 + 4);
        menu.close();
    }
}
