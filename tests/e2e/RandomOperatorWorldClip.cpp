// The random operator's clip: the channel's newest recording opened in local playback, played,
// and a clip cut from it with the tool bar's clip button, into the clip folder on a small
// disk of its own. A clip is whole under its name; one the disk cut short is told with what it
// holds and kept only as "<name>.incomplete.avi".
#include "e2e/RandomOperatorWorld.h"

#include "common/MediaFileFacts.h"
#include "common/WaitFor.h"
#include "e2e/OperatorSteps.h"
#include "foundation/TextTable.h"
#include "localplay/CLeftViewDlg.h"
#include "localplay/LocalPlayBar.h"
#include "localplay/LocalPlayHooks.h"
#include "localplay/TLocalPlayDlg.h"
#include "localplay/TLocalPlayMngDlg.h"
#include "localplay/TLocalPlayToolDlg.h"
#include "platform/VideoSurface.h"
#include "shell/frame/TDlgBottomTool.h"
#include "Style/CPngButton.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>

using namespace Operator;

namespace {

constexpr int kPlayerMs = 15000;  // ends a wait gone wrong: the search and the first picture
constexpr int kClipMs = 1500;     // how long the operator lets the clip run

bool IsIncomplete(const QString& file) { return file.endsWith(QLatin1String(".incomplete.avi")); }

bool IsTheChannelsRecording(const QString& file) {
    for (bool renamed : {false, true})
        if (file.contains(QLatin1Char('/') + QString::fromLatin1(OperatorModel::DeviceNameOf(renamed)) + QLatin1Char('(')))
            return true;
    return false;
}

// A recording's day folder and its name, which begins with its time: in the order they were made.
QString DayAndTime(const QString& file) {
    const QFileInfo info(file);
    return info.dir().dirName() + QLatin1Char('/') + info.fileName();
}

}  // namespace

void RandomOperatorWorld::CutClip() {
    TDlgBottomTool& bar = view->TopBar();
    ASSERT_TRUE(Click(bar.Button(TopTool::kLocalPlayback)));
    auto* manager = qobject_cast<TLocalPlayMngDlg*>(bar.LocalPlayback());
    ASSERT_TRUE(manager && WaitFor([&] { return manager->isVisible(); }, kPlayerMs)) << "local playback did not show";
    // The channel's newest recording, picked by hand in Open's file dialog: under the device's
    // name when it began, either of the two the device page gives it, newest by day and time.
    QString newest;
    const QMap<QString, qint64> recordings = RecordSizes(QStringLiteral("Normal"));
    for (auto it = recordings.begin(); it != recordings.end(); ++it)
        if (IsTheChannelsRecording(it.key()) && DayAndTime(it.key()) > DayAndTime(newest)) newest = it.key();
    ASSERT_FALSE(newest.isEmpty()) << "no recording of the channel on the record disk";
    TLocalPlayDlg& player = manager->PlayDlg(0);
    ASSERT_TRUE(Click(&player.Video()));
    LocalPlayBar::SetOpenFileFunction([newest] { return newest; });
    const bool opened = Click(&manager->SidePanel().SearchBar().OpenButton());
    LocalPlayBar::SetOpenFileFunction({});
    ASSERT_TRUE(opened);
    ASSERT_TRUE(WaitFor([&] { return player.m_bOpenFile && !player.Video().currentFrame().isNull(); }, kPlayerMs))
        << "the recording " << newest.toStdString() << " did not play";

    QStringList shown;
    GetLocalPlayHooks().showInFileManager = [&shown](const QString& path) { shown << path; };
    const size_t boxesBefore = boxes.size();
    CPngButton* clip = manager->ToolDlg().Button(LocalPlayTool::kRecCut);
    ASSERT_TRUE(Click(clip));
    const bool started = player.m_bRecCut;
    if (started) {
        WaitFor([] { return false; }, kClipMs);
        // A recording that ends meanwhile ends its clip with it.
        if (player.m_bRecCut) EXPECT_TRUE(Click(clip));
    }
    GetLocalPlayHooks().showInFileManager = nullptr;
    QStringList told;
    for (size_t i = boxesBefore; i < boxes.size(); ++i) told << boxes[i].message;
    for (const QString& path : shown) {
        const MediaFileFacts facts = ReadMediaFile(path);
        EXPECT_TRUE(facts.opened && facts.videoPackets > 0) << "the clip shown, " << path.toStdString() << ", does not read back";
    }
    if (m_before.Full(SmallDisk::Clips)) {
        EXPECT_TRUE(shown.isEmpty()) << "a clip on the full disk was shown as whole: " << shown.join(", ").toStdString();
        // "The clip … holds 2.0 s of the 5.7 s asked. The disk holding … is full.", or its start refused for it.
        const QString full = GetLangText(12480).arg(QString()).section(QLatin1Char(' '), -2);
        EXPECT_TRUE(told.size() == 1 && told.front().contains(full))
            << "a clip on the full disk was told as: " << told.join(" | ").toStdString();
    } else if (started) {
        EXPECT_EQ(shown.size(), 1) << "a clip with room was told as: " << told.join(" | ").toStdString();
    }
    ASSERT_TRUE(CloseWithTitleBar(manager));
}

// Every clip named in the clip folder reads back as a recording; a part the disk cut short is kept
// only as "<name>.incomplete.avi".
void RandomOperatorWorld::CheckClips(const std::string& step) {
    const QString folder = SmallDiskFolder(SmallDisk::Clips);
    for (QDirIterator it(folder, {QStringLiteral("*.avi")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (IsIncomplete(file)) continue;
        const MediaFileFacts facts = ReadMediaFile(file);
        EXPECT_TRUE(facts.opened && facts.videoPackets > 0)
            << step << ": the clip folder names " << file.toStdString() << " (" << QFileInfo(file).size()
            << " bytes), which does not read back as a clip";
    }
}
