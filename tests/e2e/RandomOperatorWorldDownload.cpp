// The random operator's download: the installation's recorder keeps recordings of its own, which
// the remote playback window searches and downloads into the download folder, on a small disk of
// its own. A download is whole under its name, or told as failed, a full disk as a full disk.
#include "e2e/RandomOperatorWorld.h"

#include "common/MediaFileFacts.h"
#include "common/WaitFor.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/PlaybackWindowSteps.h"
#include "foundation/DbAccess.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>

using namespace Operator;
using namespace playback_steps;

namespace {

// A download of the recorder's minute takes a few seconds; the limit only ends a wait gone wrong.
constexpr int kDownloadMs = 40000;
// The recorder's recordings of a channel: four of a minute today, two of them timed.
constexpr char kRecorder[] = "name=rec,kind=nvr,channels=1,user=admin,password=admin,records=4x60";
constexpr int kTimedRows = 2;
// Pictures in one of the recorder's minutes.
constexpr int kMinutePictures = 600;

}  // namespace

void RandomOperatorWorld::StartRecorder() {
    ASSERT_TRUE(m_recorder.start({kRecorder})) << m_recorder.errorString().toStdString();
}

// The recorder in an area of its own below the camera's, not armed: the world hears only the
// camera's alarms.
void RandomOperatorWorld::RegisterRecorder(qint64 parentArea) {
    const qint64 area = ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values ('Archive site', ?)"),
                                      {parentArea});
    ASSERT_GT(area, 0);
    const int port = m_recorder.httpPort(QStringLiteral("rec"));
    const ColumnValues device = {{"ServerName", "Archive recorder"}, {"DevIP", "127.0.0.1"}, {"DevPort", port},
                                 {"HttpPort", port}, {"nType", 16}, {"DevModel", 2}, {"ChannelNum", 1},
                                 {"LoginName", "admin"}, {"LoginPsw", "admin"}, {"IsDefence", 0}};
    const ColumnValues channel = {{"ChNo", 1}, {"ChName", "Archive"}, {"ChnLinkType", 1}, {"ProtocolType", 1},
                                  {"StreamType", 1}};
    ASSERT_GT(InsertDeviceRows(area, device, {channel}).device, 0);
}

void RandomOperatorWorld::DownloadRecording(int row) {
    const size_t boxesBefore = boxes.size();
    InPlaybackWindow(view, [&](PlaybackWindow& hands) {
        hands.search(QStringLiteral("Archive"), kTimedRows, QStringLiteral("Timed recordings"));
        if (::testing::Test::HasFatalFailure()) return;
        // The row's menu holds the one command, the download.
        const auto openMenu = [&] { RightClickItem(hands.rows, hands.rows->topLevelItem(row)); };
        const QStringList commands = MenuItems(openMenu);
        ASSERT_EQ(commands.size(), 1) << commands.join('|').toStdString();
        auto* finishedTab = hands.button("1089");
        ASSERT_TRUE(finishedTab);
        const QString finishedBefore = finishedTab->text();
        ASSERT_TRUE(ChooseMenuItem(openMenu, commands));
        EXPECT_TRUE(WaitFor([&] { return boxes.size() > boxesBefore || finishedTab->text() != finishedBefore; }, kDownloadMs))
            << "the download neither finished nor was told as failed";
    });
    QStringList told;
    for (size_t i = boxesBefore; i < boxes.size(); ++i) told << boxes[i].message;
    if (m_before.Full(SmallDisk::Downloads)) {
        // "The download failed; no file was kept. The disk holding … is full."
        const QString full = ShippedPlaybackText(12480).arg(QString()).section(QLatin1Char(' '), -2);
        EXPECT_TRUE(told.size() == 1 && told.front().contains(ShippedPlaybackText(10086)) && told.front().contains(full))
            << "a download on the full disk was told as: " << told.join(" | ").toStdString();
    } else {
        EXPECT_TRUE(told.isEmpty()) << "a download with room was told as: " << told.join(" | ").toStdString();
    }
}

// Every file named in the download folder is a whole download: the recorder's minute, every
// picture of it. A part the disk did not take is never left under a name.
void RandomOperatorWorld::CheckDownloads(const OperatorModel& model, const std::string& step) {
    int whole = 0;
    for (QDirIterator it(m_downloadFolder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const MediaFileFacts facts = ReadMediaFile(file);
        if (facts.opened && facts.videoPackets == kMinutePictures) {
            ++whole;
            continue;
        }
        ADD_FAILURE() << step << ": the download folder names " << file.toStdString() << " (" << QFileInfo(file).size()
                      << " bytes, " << facts.videoPackets << " pictures of " << kMinutePictures << "), which is no whole download";
    }
    EXPECT_EQ(whole, __builtin_popcount(unsigned(model.downloaded))) << step << ": whole downloads in the download folder";
}
