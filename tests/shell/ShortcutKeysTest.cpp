// The "key" file's shortcuts: how a press is matched, and that the shipped file acts in the
// running main window; the help command and the user manual it opens.
#include "devices/TKeyBoard.h"
#include "e2e/StartupFixture.h"
#include "foundation/TGlobal.h"
#include "shell/frame/MainFrameEvents.h"
#include "shell/frame/ShortcutKeys.h"
#include "shell/frame/TChildView.h"
#include "Style/CMyMenu.h"
#include "foundation/TextTable.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QImage>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

TEST(ShortcutKeys, APressMatchesOnlyItsKeyWithExactlyItsModifiers) {
    TKeyBoard keys;
    ASSERT_EQ(keys.LoadShortKeys(VANTREL_SOURCE_DIR "/data/key"), 1);
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int command;
    };
    const Case cases[] = {
        {Qt::Key_F11, Qt::NoModifier, ShortKey::kFullScreen},
        {Qt::Key_F11, Qt::ShiftModifier, ShortKey::kNone},  // an extra modifier is another key
        {Qt::Key_L, Qt::ControlModifier, TopTool::kLock},
        {Qt::Key_L, Qt::NoModifier, ShortKey::kNone},
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, TopTool::kCmdShowAlarmList},
        {Qt::Key_A, Qt::ControlModifier, ShortKey::kNone},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, TopTool::kCmdStopAlarm},
        {Qt::Key_M, Qt::ControlModifier | Qt::KeypadModifier, TopTool::kEmap},  // keypad flag is no modifier
        {Qt::Key_Launch0, Qt::NoModifier, ShortKey::kNone},                     // a key without a code
    };
    for (const Case& c : cases) EXPECT_EQ(MatchShortKey(keys, c.key, c.modifiers), c.command) << c.key;
}

TEST(ShortcutKeys, VirtualKeyCodesAndUnknownCommandNames) {
    EXPECT_EQ(VirtualKeyCode(Qt::Key_A), 65);
    EXPECT_EQ(VirtualKeyCode(Qt::Key_7), 55);
    EXPECT_EQ(VirtualKeyCode(Qt::Key_F1), 0x70);
    EXPECT_EQ(VirtualKeyCode(Qt::Key_F24), 0x87);
    EXPECT_EQ(VirtualKeyCode(Qt::Key_Escape), 0x1B);
    EXPECT_EQ(VirtualKeyCode(Qt::Key_Delete), 0x2E);
    EXPECT_EQ(ShortKeyCommand("Exit"), ID_APP_EXIT);
    EXPECT_EQ(ShortKeyCommand("fullscreen"), ShortKey::kNone);  // names are compared byte for byte

    // A shortcut whose name the program does not know never swallows its key.
    TempProgramDir dir;
    QFile file(dir.file("key"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<ShortKeyElem><Unknown Key="122"/><FullScreen Ctrl="y" Key="122"/></ShortKeyElem>)");
    file.close();
    TKeyBoard keys;
    ASSERT_EQ(keys.LoadShortKeys(dir.file("key").toStdString()), 1);
    EXPECT_EQ(MatchShortKey(keys, Qt::Key_F11, Qt::NoModifier), ShortKey::kFullScreen);  // "y" is no Ctrl
    EXPECT_EQ(MatchShortKey(keys, Qt::Key_F11, Qt::ControlModifier), ShortKey::kNone);
}

namespace {

class FullScreenEvents : public MainFrameEvents {
public:
    bool IsGridFullScreen() override { return fullScreen; }
    void SetGridFullScreen(bool on) override { fullScreen = on; }
    bool fullScreen = false;
};

class ShortcutFrameTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/key"), dir.file("key")));
        AppSeams seams = Seams();
        seams.openDocument = [this](const QString& path) {
            opened << path;
            return viewerAnswers;
        };
        app = std::make_unique<CVantrelApp>(seams);
        ASSERT_TRUE(app->InitInstance({"vantrel", "--nosplash"}));
        frame = app->GetMainWnd();
        frame->SetEvents(&events);
        GetTopToolHooks().lockScreen = [this] { ++locks; };
    }
    void TearDown() override {
        ResetTopToolHooks();
        CloseProgram(app, frame);
        StartupFixture::TearDown();
    }
    void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
    }
    std::unique_ptr<CVantrelApp> app;
    CMainFrame* frame = nullptr;
    FullScreenEvents events;
    int locks = 0;
    QStringList opened;  // what the desktop's viewer was asked to open
    bool viewerAnswers = true;
};

}  // namespace

TEST_F(ShortcutFrameTest, TheShippedKeysActInTheMainWindowAndTheTableIsProcessWide) {
    ASSERT_NE(g_pKeyBoard, nullptr);
    EXPECT_EQ(g_pKeyBoard->IsEnabled(), 1);

    Press(&frame->View()->Grid(), Qt::Key_F11, Qt::NoModifier);
    EXPECT_TRUE(events.fullScreen);
    Press(&frame->View()->Grid(), Qt::Key_F11, Qt::NoModifier);
    EXPECT_FALSE(events.fullScreen);
    Press(&frame->View()->TopBar(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(locks, 1);

    // A text field keeps its typing; with Ctrl the shortcut still acts there.
    QLineEdit* edit = new QLineEdit(frame->View());
    Press(edit, Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    EXPECT_EQ(edit->text(), QStringLiteral("l"));
    Press(edit, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(locks, 2);

    // A window of its own (not inside the frame) is left alone.
    QWidget other;
    Press(&other, Qt::Key_F11, Qt::NoModifier);
    EXPECT_FALSE(events.fullScreen);

    // The table goes with the frame.
    CloseProgram(app, frame);
    frame = nullptr;
    EXPECT_EQ(g_pKeyBoard, nullptr);
}

// The help command opens the user manual beside the program; the build writes that manual.
namespace {
// The page count of a PDF as its page objects give it.
int PdfPages(const QByteArray& pdf) {
    return int(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
}

}  // namespace

TEST_F(ShortcutFrameTest, HelpOpensTheManualOrNamesTheFileItMissed) {
    // Missing: a message names the file; no viewer is asked.
    SendMsg(frame, WM_COMMAND, ID_HELP_INDEX);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, GetLangText(11951).arg(dir.file("QM-VOV.pdf")));
    EXPECT_TRUE(boxes[0].message.contains(dir.file("QM-VOV.pdf")));

    // There: the desktop's viewer gets it, through the shortcut key as through the command.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_BINARY_DIR "/QM-VOV.pdf"), dir.file("QM-VOV.pdf")));
    boxes.clear();
    QKeyEvent ctrlH(QEvent::KeyPress, Qt::Key_H, Qt::ControlModifier);
    QApplication::sendEvent(&frame->View()->Grid(), &ctrlH);
    EXPECT_EQ(opened, QStringList{dir.file("QM-VOV.pdf")});
    EXPECT_TRUE(boxes.empty());

    // No viewer takes it: told as well.
    viewerAnswers = false;
    app->WinHelp();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, GetLangText(11951).arg(dir.file("QM-VOV.pdf")));
}

// The manual the build wrote beside the program: a PDF of the title page and six chapters.
// With pdftoppm at hand every page renders to a picture that is not blank.
TEST(UserManual, TheBuiltManualIsAPdfWhosePagesRender) {
    QFile file(QStringLiteral(VANTREL_BINARY_DIR "/QM-VOV.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    const int pages = PdfPages(pdf);
    EXPECT_GE(pages, 7);
    EXPECT_LE(pages, 20);

    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    TempDir out;
    ASSERT_EQ(QProcess::execute(pdftoppm, {"-r", "40", "-png", file.fileName(), out.file("page")}), 0);
    const QStringList rendered = QDir(out.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(rendered.size(), pages);
    for (const QString& name : rendered) {
        const QImage page(out.file(name));
        ASSERT_FALSE(page.isNull()) << name.toStdString();
        int inked = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) inked += qGray(page.pixel(x, y)) < 128;
        EXPECT_GT(inked, 50) << name.toStdString();
    }
}
