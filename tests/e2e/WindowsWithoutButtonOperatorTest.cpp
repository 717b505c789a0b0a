// The windows that have no button, reached as the README tells an operator: the shortcut keys of
// the shipped "key" file open the live alarm list, the password change and the advanced settings
// in the started program; and talk, which has no button either, goes on and off through a playing
// window's context menu against the simulated recorder, or is told when it cannot start.
#include "common/OperatorActions.h"
#include "common/ShownMessageBoxes.h"
#include "common/SimRtspProcess.h"
#include "common/ToneInput.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "e2e/DoorDvr.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "platform/VideoSurface.h"
#include "sdk/media/AudioInput.h"
#include "sdk/media/AudioOutput.h"
#include "shell/alarms/TAlarmRecordDlg.h"
#include "shell/dialogs/TChangePswDlg.h"
#include "shell/dialogs/TDlgAdvancedParam.h"
#include "shell/frame/TChildView.h"
#include "Style/CPngButton.h"
#include "Style/SkinLook.h"

#include <QtCore/QThread>
#include <QtWidgets/QApplication>

namespace {

using namespace Operator;

// The section of the README that lists the windows without a button.
QString ReadmeSection() {
    const QString readme = QString::fromUtf8(ReadFileBytes(QStringLiteral(VANTREL_SOURCE_DIR "/README.md")));
    const qsizetype start = readme.indexOf(QStringLiteral("## Windows without a button"));
    if (start < 0) return QString();
    const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 1);
    return readme.mid(start, end < 0 ? -1 : end - start);
}

// The tone stands in for the microphone while it lives.
struct ToneMicrophone {
    ToneMicrophone() : previous(media::SetAudioInputFactory([] { return std::make_unique<ToneInput>(); })) {}
    ~ToneMicrophone() { media::SetAudioInputFactory(previous); }
    media::AudioInputFactory previous;
};

// Neither a microphone nor a sound output while it lives.
struct NoAudioDevices {
    NoAudioDevices()
        : input(media::SetAudioInputFactory([] { return std::unique_ptr<media::AudioInput>(); })),
          output(media::SetAudioOutputFactory([] { return std::unique_ptr<media::AudioOutput>(); })) {}
    ~NoAudioDevices() {
        media::SetAudioInputFactory(input);
        media::SetAudioOutputFactory(output);
    }
    media::AudioInputFactory input;
    media::AudioOutputFactory output;
};

class WindowsWithoutButtonTest : public ShownProgramFixture {
protected:
    void SetUp() override {
        ShownProgramFixture::SetUp();
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/key"), dir.file("key")));
    }
    void TearDown() override {
        Close();
        qApp->setStyleSheet(QString());
        ShownProgramFixture::TearDown();
    }
    void Start(int rtspPort = 0) {
        AppSeams seams = Seams();
        if (rtspPort) EnterAtFirstRegistration(seams, DoorDvr(rtspPort));
        ApplySkinLook(*qApp);
        StartShown(seams);
    }
};

}  // namespace

TEST_F(WindowsWithoutButtonTest, TheShippedShortcutsOpenEachWindowTheReadmeLists) {
    Start();
    ASSERT_TRUE(frame);
    QApplication::setActiveWindow(frame);
    const QString section = ReadmeSection();
    ASSERT_FALSE(section.isEmpty());

    // The live alarm list is a window of its own that stays open.
    EXPECT_TRUE(section.contains(QStringLiteral("Ctrl+Shift+A")));
    auto* alarmList = qobject_cast<TAlarmRecordDlg*>(view->TopBar().AlarmList());
    ASSERT_TRUE(alarmList);
    ASSERT_FALSE(alarmList->isVisible());
    ASSERT_TRUE(PressKeyIn(frame, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier));
    ASSERT_TRUE(WaitFor([&] { return alarmList->isVisible(); }));
    // It draws its own frame: its close button leaves it.
    ASSERT_TRUE(Click(alarmList->CloseButton()));
    ASSERT_TRUE(WaitFor([&] { return !alarmList->isVisible(); }));

    // The password change and the advanced settings are modal: each shows, and Cancel leaves it.
    EXPECT_TRUE(section.contains(QStringLiteral("Ctrl+Shift+P")));
    EXPECT_TRUE(InDialog<TChangePswDlg>([&] { PressKeyIn(frame, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier); },
                                        [](TChangePswDlg& dialog) { ClickButton(&dialog, GetLangText(10294)); }));
    EXPECT_TRUE(section.contains(QStringLiteral("Ctrl+Shift+G")));
    EXPECT_TRUE(InDialog<TDlgAdvancedParam>(
        [&] { PressKeyIn(frame, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier); },
        [](TDlgAdvancedParam& dialog) { ClickButton(&dialog, GetLangText(10294)); }));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowsWithoutButtonTest, TalkGoesOnAndOffThroughThePlayingWindowsMenu) {
    SimRtspProcess sim(1, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    ToneMicrophone microphone;
    Start(sim.port());
    ASSERT_TRUE(view);
    WatchInWindow(view, QStringLiteral("Front door"), 0);
    CVideoPViewDlg* window = Grid().GetWnd(0);
    ASSERT_TRUE(WaitFor([&] { return !window->VideoArea()->currentFrame().isNull(); }, 60000));
    ASSERT_TRUE(WaitFor([&] { return window->CurrentChannel() && window->CurrentChannel()->GetLinkState() == 1; }));

    const QString talk = GetLangText(10242);
    const QString sound = GetLangText(10113);
    QStringList shown;
    ASSERT_TRUE(ChooseMenuItem([&] { RightClick(window->VideoArea()); }, {talk}, &shown));
    EXPECT_TRUE(shown.contains(sound));
    ASSERT_TRUE(WaitFor([&] { return window->TalkOn() == 1; }));
    // A quarter of a second of sound reaches the recorder, one byte a sample.
    ASSERT_TRUE(WaitFor([&] { return sim.talkBytes(1) >= media::AudioInput::kSampleRate / 4; }));

    // Chosen again, talk stops: the recorder's count no longer grows.
    ASSERT_TRUE(ChooseMenuItem([&] { RightClick(window->VideoArea()); }, {talk}));
    ASSERT_TRUE(WaitFor([&] { return window->TalkOn() == 0; }));
    const auto stillOver = [&](int ms) {
        const long long before = sim.talkBytes(1);
        WaitFor([] { return false; }, ms);
        return sim.talkBytes(1) == before;
    };
    EXPECT_TRUE(WaitFor([&] { return stillOver(500); }, 10000));
}

// On a computer with no microphone and no sound output neither starts: each choice is told in
// the program's message box, and the next menu shows neither ticked.
TEST_F(WindowsWithoutButtonTest, TalkAndSoundThatCannotStartAreToldAndLeftUnticked) {
    SimRtspProcess sim(1, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    NoAudioDevices none;
    Start(sim.port());
    ASSERT_TRUE(view);
    WatchInWindow(view, QStringLiteral("Front door"), 0);
    CVideoPViewDlg* window = Grid().GetWnd(0);
    ASSERT_TRUE(WaitFor([&] { return !window->VideoArea()->currentFrame().isNull(); }, 60000));
    ASSERT_TRUE(WaitFor([&] { return window->CurrentChannel() && window->CurrentChannel()->GetLinkState() == 1; }));

    struct Case {
        int item;
        const char* told;
    };
    const Case cases[] = {{10242, "Talk could not be started: this computer has no microphone."},
                          {10113, "Sound could not be started: this computer has no sound output."}};
    ShownMessageBoxes shown;
    for (const Case& c : cases) {
        const QString item = GetLangText(c.item);
        QString told;
        EXPECT_TRUE(AnswerMessageBox(
            [&] { ASSERT_TRUE(ChooseMenuItem([&] { RightClick(window->VideoArea()); }, {item})); }, GetLangText(10293),
            &told))
            << c.told;
        EXPECT_EQ(told, QString::fromUtf8(c.told));
        QStringList ticked;
        const QStringList items = MenuItems([&] { RightClick(window->VideoArea()); }, &ticked);
        EXPECT_TRUE(items.contains(item));
        EXPECT_FALSE(ticked.contains(item)) << c.told;
    }
    EXPECT_EQ(window->TalkOn(), 0);
    EXPECT_EQ(window->SoundOn(), 0);
}
