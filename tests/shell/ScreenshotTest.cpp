// Grabs every dialog as the operator would see it into <build>/screenshots, and checks that the
// skin's layout files put every shown control somewhere inside its dialog.
#include "ShellDialogFixture.h"
#include "Style/CMyMenu.h"
#include "Style/SkinLook.h"
#include "foundation/MyMessageBoxDialog.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/dialogs/CLoginDlg.h"
#include "shell/dialogs/CUserRegister.h"
#include "shell/dialogs/TChangePswDlg.h"
#include "shell/dialogs/TExitSoftDlg.h"

#include <QtCore/QDir>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace {
// Looks at direct children only, because their geometry is in the dialog's own coordinates and can
// be compared with its rect as it stands; controls nested deeper are not checked.
void expectControlsPlaced(QWidget& dialog, const char* name) {
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A control hidden on purpose may have no place, so it is left out; isHidden tells this
        // from a control that is merely not on screen because its parent isn't.
        if (child->isHidden()) continue;
        const QRect g = child->geometry();
        EXPECT_FALSE(g.isEmpty()) << name << ": " << child->metaObject()->className() << " has no place";
        EXPECT_TRUE(dialog.rect().contains(g)) << name << ": " << child->metaObject()->className() << " leaves the dialog";
    }
}

// The name is both the picture's file name and the label in failures, so a name used twice
// overwrites the earlier picture. The dialog is left showing; the caller's block ends it.
void shoot(QWidget& dialog, const char* name) {
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    dialog.show();
    // Runs the pending layout and paint events first, so that the geometry check and the picture
    // see the final state.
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
        // The style sheet belongs to the application object, which outlives this test, so it is
        // cleared to keep the skin from later tests in the same process.
        qApp->setStyleSheet(QString());
        ShellDialogTest::TearDown();
    }
};
}  // namespace

// Each dialog has a block of its own and is destroyed before the next one shows. Mode and title
// are set before Initialise.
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
        // "x" is neither of the passwords given in SetUp, so the picture is taken after Return on
        // a wrong one.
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
        // Built exactly as the program's DoModal builds it.
        const std::unique_ptr<MyMessageBoxDialog> box = MyMessageBox(Text(10012), Text(10122), MB_OKCANCEL).CreateDialog();
        shoot(*box, "message_box");
    }
    {
        CMyMenu menu(150, 25);
        MenuItemData items[5];
        const char* texts[] = {"Start recording", "Snapshot", "", "Sound", "Remote playback"};
        for (int i = 0; i < 5; ++i) {
            items[i].text = QString::fromLatin1(texts[i]);
            // Index 2, the empty text, is the separator: type 0 here, and appended below with
            // MF_SEPARATOR and id 0.
            items[i].type = i == 2 ? 0 : 1;
        }
        menu.AppendMenu(MF_OWNERDRAW, 32771, &items[0]);
        QAction* hovered = menu.AppendMenu(MF_OWNERDRAW, 32772, &items[1]);
        menu.AppendMenu(MF_OWNERDRAW | MF_SEPARATOR, 0, &items[2]);
        menu.AppendMenu(MF_OWNERDRAW | MF_CHECKED, 32773, &items[3]);
        menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 32774, &items[4]);
        // popup returns at once, where exec would wait for a choice; the active action then gives
        // the picture a highlighted row without a mouse.
        menu.popup(QPoint(0, 0));
        menu.setActiveAction(hovered);
        shoot(menu, "menu");
        // Four text rows of 25 and 4 pixels for everything else, separator included: 104.
        EXPECT_EQ(menu.height(), 4 * 25 + 4);
        menu.close();
    }
}

// The message box draws the skin's caption and frame itself: with no window manager (a plain X
// server) there would be neither.
TEST_F(ScreenshotTest, MessageBoxHasTheSkinsCaptionAndFrame) {
    const std::unique_ptr<MyMessageBoxDialog> box = MyMessageBox(Text(10012), Text(10122), MB_OK).CreateDialog();
    EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
    box->show();
    QApplication::processEvents();
    const QImage shot = box->grab().toImage();
    const QRect band = box->CaptionRect();
    // Stops here because a null band intersects nothing, and the control check at the end would
    // pass without testing anything.
    ASSERT_FALSE(band.isEmpty());
    EXPECT_EQ(shot.pixelColor(band.right() - 2, band.center().y()), QColor(0x0B, 0x4F, 0x8A));  // the band
    EXPECT_EQ(shot.pixelColor(0, shot.height() / 2), QColor(0x0B, 0x4F, 0x8A));                  // the frame
    // Only pure white counts, so smoothed glyph edges are left out, and only the band's left half
    // is scanned, so white further right cannot pass for text.
    int captionPixels = 0;  // the caption text, white on the band
    for (int x = band.left(); x < band.left() + band.width() / 2; ++x)
        for (int y = band.top(); y <= band.bottom(); ++y) captionPixels += shot.pixelColor(x, y) == Qt::white;
    EXPECT_GT(captionPixels, 20);
    // Hidden children count here too, unlike in expectControlsPlaced.
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(child->geometry().intersects(band)) << child->metaObject()->className();
}

// Every dialog the operator meets before and around the main frame comes up in the middle of the
// screen, as the login dialog does.
TEST_F(ScreenshotTest, DialogsAreCentredOnTheScreen) {
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const auto expectCentred = [&](QWidget& dialog, const char* name) {
        dialog.show();
        QApplication::processEvents();
        const QPoint offset = dialog.frameGeometry().center() - centre;
        // The sum of both axes may be 2, which leaves room for halves lost in rounding: 1 across
        // and 1 down passes, 2 and 1 does not.
        EXPECT_LE(offset.manhattanLength(), 2) << name << " at " << dialog.x() << "," << dialog.y();
        // The dialogs live until the test ends, so each is hidden before the next is shown.
        dialog.hide();
    };
    CLoginDlg login;
    login.Initialise();
    expectCentred(login, "login");
    CUserRegister registration;
    registration.Initialise();
    expectCentred(registration, "registration");
    TChangePswDlg password;
    password.Initialise();
    expectCentred(password, "password change");
    TExitSoftDlg exit;
    exit.Initialise();
    expectCentred(exit, "exit question");
    TExitSoftDlg lock;
    lock.SetLockMode(true);
    lock.Initialise();
    expectCentred(lock, "screen lock");
    const std::unique_ptr<MyMessageBoxDialog> box = MyMessageBox(Text(10012), Text(10122)).CreateDialog();
    expectCentred(*box, "message box");
}
