// The random operator's steps on the world under the program: the disks of the capture folder,
// the record letter and the map, download and clip folders full and freed (each a size-limited
// tmpfs: the kernel's own ENOSPC), the record letter's folder absent and back, a power cut, the settings file edited by hand, and the installation's other recorders flooding
// it with events. What each must leave is read from the world: files on disk, the program's start.
#include "e2e/RandomOperatorWorld.h"

#include "common/MediaFileFacts.h"
#include "common/WaitFor.h"
#include "devices/DeviceKinds.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "devices/TDiskServer.h"
#include "devices/TLogServer.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/OperatorSteps.h"
#include "foundation/DbAccess.h"
#include "devices/RecordDiskTexts.h"
#include "foundation/MapPictureFiles.h"
#include "platform/Drives.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QDirIterator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtWidgets/QApplication>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iostream>

using namespace Operator;

namespace {

constexpr int kSettleMs = 40000;
// A signal's end may take this long (SIGTERM and the session's end): the program's orderly close
// at a restart is held to it too.
constexpr int kCloseMs = 5000;
// The recorders that flood: enough channels that every kind of event of each needs more room than
// one queue for every device holds (16 x 16 channels x 5 kinds).
constexpr int kFlooders = 16;
constexpr int kFlooderChannels = 16;
constexpr char kFloodKinds[] = "motion,event201,videolost,alarmin,event301";
// The flooders' video is garbage (framed as a camera frames it, random inside); their first
// channel's motion records by this plan, so the program opens, records and closes garbage streams
// while they flood.
constexpr int kFloodersPlan = 2;
constexpr int kFloodersPlanSeconds = 5;
const QString kFlooderName = QStringLiteral("Depot recorder %1");
// The planted recordings of an older recorder: days before today.
constexpr int kOldDays[] = {1, 2, 10, 40};
const QString kOldRecorder = QStringLiteral("Old recorder(127.0.0.9)");
// The record disk's letter and its folder on the world's disk: a folder below the mount point,
// so that it can be taken away and put back as a disk mounted later would be.
constexpr char kRecordLetter = 'D';

bool MountSmallDisk(const QString& folder, const QByteArray& size) {
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                   ("size=" + size + ",mode=0755").constData()) == 0;
}

// The days to keep as the program may read them: a whole number of at least one. Anything else,
// a missing value too, cannot be read, and then nothing may be deleted.
int ReadableKeepDays(const QString& written) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(written).hasMatch()) return -1;
    const int days = written.toInt();
    return days >= 1 ? days : -1;
}

}  // namespace

bool RandomOperatorWorld::SmallDisksMountable() {
    static const bool mountable = [] {
        QTemporaryDir probe;
        const bool ok = probe.isValid() && MountSmallDisk(probe.path(), "64k");
        if (ok) ::umount2(QFile::encodeName(probe.path()).constData(), MNT_DETACH);
        if (!ok)
            std::cout << "random operator: no size-limited file system can be mounted here (" << strerror(errno)
                      << "): \"disk full\" and \"disk freed\" are left out of the draw" << std::endl;
        return ok;
    }();
    return mountable;
}

QString RandomOperatorWorld::RecordFolder() const { return DriveFolder(QChar(kRecordLetter)); }

QString RandomOperatorWorld::SmallDiskFolder(SmallDisk disk) const {
    switch (disk) {
    case SmallDisk::Captures: return dir.path() + QStringLiteral("pictures disk");
    case SmallDisk::Records: return dir.path() + QStringLiteral("archive disk");
    case SmallDisk::Maps: return QDir::cleanPath(MapFolder());
    case SmallDisk::Downloads: return dir.path() + QStringLiteral("downloads disk");
    case SmallDisk::Clips: return dir.path() + QStringLiteral("clips disk");
    }
    return {};
}

void RandomOperatorWorld::PrepareUnhealthyWorld() {
    // Each folder the program writes evidence to on a small disk of its own, where one can be
    // mounted: the record disk room for a long run's recordings, the others for a few files.
    const std::pair<SmallDisk, QByteArray> disks[] = {{SmallDisk::Captures, "24m"}, {SmallDisk::Records, "256m"},
                                                      {SmallDisk::Maps, "8m"}, {SmallDisk::Downloads, "16m"},
                                                      {SmallDisk::Clips, "16m"}};
    for (const auto& [disk, size] : disks) {
        const QString folder = SmallDiskFolder(disk);
        ASSERT_TRUE(QDir().mkpath(folder));
        if (!SmallDisksMountable()) continue;
        ASSERT_TRUE(MountSmallDisk(folder, size)) << strerror(errno);
        m_mounted << folder;
    }
    // The record letter D: a folder on the archive disk, the only record disk.
    const QString archive = SmallDiskFolder(SmallDisk::Records);
    m_recordDrive = archive + QStringLiteral("/recordings");
    ASSERT_TRUE(QDir().mkpath(m_recordDrive));
    {
        QFile ini(dir.file("Drives.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Drives]\nC=" + QFile::encodeName(dir.path() + "C") + "\nD=" + QFile::encodeName(m_recordDrive) + "\n");
    }
    ReloadDriveMap();
    QByteArray settings = ReadFileBytes(dir.file("Systemcfg.xml"));
    ASSERT_TRUE(settings.contains("<Disk>C</Disk>"));
    settings.replace("<Disk>C</Disk>", "<Disk>D</Disk>");
    // The disk server judges the disks by the kernel's free space, with no reserve kept: the small
    // record disk is full when it has not a megabyte left.
    if (SmallDisksMountable()) {
        ASSERT_TRUE(settings.contains("<ResSize>2048</ResSize>"));
        settings.replace("<ResSize>2048</ResSize>", "<ResSize>0</ResSize>");
        DiskServer().SetFreeSpaceFn({});
    }
    {
        QFile file(dir.file("Systemcfg.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(settings) == settings.size());
    }
    // Recordings of an older recorder, days before today: the days to keep say which may go.
    for (int age : kOldDays) {
        const QString day = m_recordDrive + QStringLiteral("/VOV/Record/Normal/") + kOldRecorder + '/' +
                            QDate::currentDate().addDays(-age).toString(QStringLiteral("yyyy-MM-dd"));
        ASSERT_TRUE(QDir().mkpath(day));
        QFile kept(day + QStringLiteral("/kept.dat"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly) && kept.write(QByteArray(4096, 'r')) == 4096);
        m_oldDays[day] = age;
    }
    ASSERT_NO_FATAL_FAILURE(StartRecorder());
    if (withFlooders) {
        QStringList devices;
        for (int i = 1; i <= kFlooders; ++i)
            devices << QStringLiteral("name=flood%1,kind=nvr,channels=%2,user=admin,password=admin,rtsp=0,video=garbage,seed=%1")
                           .arg(i)
                           .arg(kFlooderChannels);
        ASSERT_TRUE(m_flooders.start(devices)) << m_flooders.errorString().toStdString();
    }
}

// The flooding recorders in the installation, armed (the program keeps their event connections),
// their first channel's motion recording by a plan of their own (no pop-up, no sound), the other
// channels with none: those events cost the program only the taking.
void RandomOperatorWorld::RegisterFlooders() {
    if (!withFlooders) return;
    const qint64 area = ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values ('Depot', 0)"));
    ASSERT_GT(area, 0);
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update Trigger set AlarmSound = 0, AlarmRec = 1, AlarmRecTime = ?, AlarmPreview = 0,"
                                          " AlarmMap = 0, Preset = 0 where ID = ?"),
                           {kFloodersPlanSeconds, kFloodersPlan}));
    for (int i = 1; i <= kFlooders; ++i) {
        const QString name = QStringLiteral("flood%1").arg(i);
        const ColumnValues device = {{"ServerName", kFlooderName.arg(i)}, {"DevIP", "127.0.0.1"},
                                     {"DevPort", m_flooders.rtspPort(name)}, {"HttpPort", m_flooders.httpPort(name)},
                                     {"nType", int(DEV_DVS)}, {"ChannelNum", kFlooderChannels}, {"LoginName", "admin"},
                                     {"LoginPsw", "admin"}, {"DevModel", int(MODEL_PRIVATE_IPC)}, {"IsDefence", 1}};
        std::vector<ColumnValues> channels;
        for (int ch = 1; ch <= kFlooderChannels; ++ch)
            channels.push_back({{"ChNo", ch}, {"ChName", QStringLiteral("Depot %1-%2").arg(i).arg(ch)},
                                {"TriggerID_md", ch == 1 ? kFloodersPlan : 0}});
        const EnteredDeviceIds ids = InsertDeviceRows(area, device, channels);
        ASSERT_GT(ids.device, 0);
    }
}

void RandomOperatorWorld::UnmountSmallDisks() {
    for (const QString& folder : m_mounted) ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    m_mounted.clear();
    m_flooders.stop();
    m_recorder.stop();
}

// ---- The steps ---------------------------------------------------------------------------

void RandomOperatorWorld::FillSmallDisk(SmallDisk disk, bool full) {
    const QString filler = SmallDiskFolder(disk) + QStringLiteral("/.filler");
    if (!full) {
        ASSERT_TRUE(QFile::remove(filler));
        return;
    }
    // What the program was writing on the record disk as it fills: each must keep what it holds.
    if (disk == SmallDisk::Records) {
        m_recordsCutByFullDisk = m_before.RecordingWritten() && m_before.cameraUp ? Look().growing : QStringList();
        m_recordingAsDiskFilled = m_before.Recording();
        m_recordFailuresBeforeFull = RecordDiskFailuresTold();
        m_diskAlarmsBeforeFull = DiskAlarmsRaised();
    }
    // Written until the kernel refuses: the disk has not a byte left.
    const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << strerror(errno);
    const QByteArray block(1 << 16, 'f');
    for (int blockSize = block.size(); blockSize > 0;) {
        if (::write(fd, block.constData(), size_t(blockSize)) < 0) blockSize /= 2;
    }
    ::fsync(fd);
    ::close(fd);
}

void RandomOperatorWorld::SetRecordDriveAbsent(bool absent) {
    const QString away = dir.path() + QStringLiteral("archive disk/not mounted");
    if (absent) {
        ASSERT_TRUE(QDir().rename(m_recordDrive, away));
        return;
    }
    // What the program made in the letter's place meanwhile is hidden under the disk, as a mount
    // hides it: it is kept aside for the look to have seen it.
    if (QFileInfo::exists(m_recordDrive)) {
        ASSERT_TRUE(QDir().rename(m_recordDrive, dir.path() + QStringLiteral("archive disk/hidden under the mount")));
    }
    ASSERT_TRUE(QDir().rename(away, m_recordDrive));
}

void RandomOperatorWorld::Restart(const char* why, const std::function<void()>& whileClosed) {
    QElapsedTimer closing;
    closing.start();
    // The close waits for every file to reach the disk, which has its own bound; the UI thread
    // answering is asked of the program while it runs, and of its start.
    UiBlockProbe::Aside([&] { Close(); });
    EXPECT_LT(closing.elapsed(), kCloseMs) << why << ": the program took " << closing.elapsed() << " ms to close";
    if (whileClosed) UiBlockProbe::Aside(whileClosed);
    if (::testing::Test::HasFatalFailure()) return;
    boxes.clear();
    ClearEndedLoops();
    app = std::make_unique<CVantrelApp>(Seams());
    if (!app->InitInstance({QStringLiteral("vantrel"), QStringLiteral("--nosplash")})) {
        QString said;
        for (const ShownBox& box : boxes) said += QStringLiteral(" \"%1\"").arg(box.message);
        app.reset();
        FAIL() << why << ": the program did not start" << (said.isEmpty() ? std::string() : ", it said" + said.toStdString());
    }
    frame = app->GetMainWnd();
    ASSERT_TRUE(frame) << why << ": no main frame";
    view = frame->View();
    frame->showNormal();
    frame->resize(1280, 800);
    QApplication::processEvents();
    m_channel = ChannelNamed(QStringLiteral("Gate"));
    ASSERT_TRUE(m_channel) << why << ": the channel is gone";
    ActionServer().SetClock(AlarmClockMs);
    m_viewType = 1;
    if (m_before.simulatorUp && !m_before.relayed)
        WaitFor([&] { return EventListeners() == 1; }, kSettleMs);
}

void RandomOperatorWorld::PowerCut(bool toNothing) {
    // What the program holds open for writing at the cut, read from the process's descriptors.
    const QStringList roots = {QFileInfo(dir.path()).canonicalFilePath() + '/'};
    struct Held {
        QString path;
        QByteArray bytes;
    };
    std::vector<Held> held;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
        const QString path = fd.symLinkTarget();
        if (!std::any_of(roots.begin(), roots.end(), [&](const QString& root) { return path.startsWith(root); })) continue;
        // The database syncs every commit: a power cut leaves it at its last one.
        if (path.contains(QLatin1String(".mdb"))) continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd.fileName());
        if (!info.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = info.readAll();
        const int at = text.indexOf("flags:");
        const int flags = at < 0 ? 0 : text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().toInt(nullptr, 8);
        if ((flags & O_ACCMODE) == O_RDONLY) continue;
        if (std::any_of(held.begin(), held.end(), [&](const Held& h) { return h.path == path; })) continue;
        held.push_back({path, UiBlockProbe::Aside([&] { return ReadFileBytes(path); })});
    }
    std::cout << "random operator: the power cut finds " << held.size() << " files open for writing" << std::endl;
    // The program runs in this test's process, which lives on: what the files say of the process
    // that wrote them names one that has ended, as after a real power cut.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ::waitpid(ended, nullptr, 0);
    for (Held& file : held)
        if (!file.path.endsWith(QLatin1String(".avi"))) file.bytes.replace(QByteArray::number(qint64(getpid())), QByteArray::number(qint64(ended)));
    m_cutRecordings.clear();
    QStringList heldNothing;  // recordings cut before their first picture: the start removes them
    Restart("after the power cut", [&] {
        for (const Held& file : held) {
            const QByteArray left = toNothing ? QByteArray() : file.bytes.left(file.bytes.size() / 2);
            QFile cut(file.path);
            ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.path.toStdString();
            ASSERT_EQ(cut.write(left), left.size());
            // A part that holds pictures is a recording to repair.
            if (file.path.endsWith(QLatin1String(".avi"))) m_endedByPowerCut << file.path;
            if (file.path.endsWith(QLatin1String(".avi")) && left.size() > (256 << 10)) m_cutRecordings << file.path;
            if (file.path.endsWith(QLatin1String(".avi")) && left.isEmpty()) heldNothing << file.path;
        }
    });
    if (::testing::Test::HasFatalFailure()) return;
    QStringList broken;
    EXPECT_TRUE(WaitFor([&] {
        broken.clear();
        for (const QString& file : m_cutRecordings) {
            const MediaFileFacts facts = ReadMediaFile(file);
            if (!facts.opened || facts.videoPackets == 0) broken << file;
        }
        return broken.isEmpty();
    }, kSettleMs)) << "after the power cut the recordings cut short were not repaired: " << broken.join(", ").toStdString();
    QStringList left;
    EXPECT_TRUE(WaitFor([&] {
        left.clear();
        for (const QString& file : heldNothing)
            if (QFileInfo::exists(file)) left << file;
        return left.isEmpty();
    }, kSettleMs)) << "after the power cut the recordings cut to nothing were left: " << left.join(", ").toStdString();
}

void RandomOperatorWorld::EditKeepDays(const std::string& value) {
    const QString written = QString::fromStdString(value);
    Restart("after the settings were edited", [&] {
        static const QRegularExpression element(QStringLiteral("<NormalRecSaved>[^<]*</NormalRecSaved>"));
        QString text = QString::fromUtf8(ReadFileBytes(dir.file("Systemcfg.xml")));
        const QString edited =
            written == QLatin1String("missing") ? QString() : QStringLiteral("<NormalRecSaved>%1</NormalRecSaved>").arg(written);
        if (text.contains(element)) {
            text.replace(element, edited);
        } else {
            // Removed by an earlier edit, which the program leaves out until its page supplies it:
            // typed back where the shipped file keeps it.
            const int at = text.indexOf(QLatin1String("<AlarmRecSaved>"));
            ASSERT_GE(at, 0) << "the settings file holds no alarm days to keep either";
            text.insert(at, edited);
        }
        const QByteArray settings = text.toUtf8();
        QFile file(dir.file("Systemcfg.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(settings) == settings.size());
        m_keepDaysWritten = written;
        m_keepDaysHistory << written;
    });
    if (::testing::Test::HasFatalFailure()) return;
    // The disk server's clean-up passes once it has checked the disks.
    WaitFor([] { return false; }, TDiskServer::kCheckIntervalMs + 3000);
}

void RandomOperatorWorld::Flood(bool on) {
    for (int i = 1; i <= kFlooders; ++i) {
        const QString name = QStringLiteral("flood%1").arg(i);
        const QByteArray answer = UiBlockProbe::Aside([&] {
            return m_flooders.get(name, on ? QStringLiteral("/sim/flood?kinds=%1&on=both&garbage=5").arg(QLatin1String(kFloodKinds))
                                           : QStringLiteral("/sim/flood?stop=1"));
        });
        ASSERT_EQ(answer, "OK\n") << name.toStdString();
    }
    if (on) return;
    // What the flood left: the program opened and recorded the flooders' garbage streams.
    int files = 0;
    for (QDirIterator it(RecordFolder() + QStringLiteral("VOV/Record/Alarm"), {QStringLiteral("*.avi")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        files += IsFloodersFile(it.next()) ? 1 : 0;
    std::cout << "random operator: the flooding recorders' alarm recordings of garbage so far: " << files << std::endl;
}

bool RandomOperatorWorld::IsFloodersFile(const QString& path) { return path.contains('/' + kFlooderName.arg(QString())); }

int RandomOperatorWorld::CameraAlarmRows(const OperatorModel& model) {
    LogServer().Flush();
    return GetRecordCount(QStringLiteral("select ID from Alarm where DETAIL like ?"),
                          {QString::fromLatin1(model.DeviceName()) + QStringLiteral("(%")});
}

void RandomOperatorWorld::CheckCameraAlarmRow(const OperatorModel& model, int rowsBefore) {
    if (!model.flooding) return;
    int rows = rowsBefore;
    EXPECT_TRUE(WaitFor([&] { return (rows = CameraAlarmRows(model)) > rowsBefore; }, kSettleMs))
        << "while the other recorders flood, the camera's alarm has no Alarm row (" << rows << " rows of "
        << model.DeviceName() << ", as many as before)";
}

// ---- The looks ---------------------------------------------------------------------------

QString RandomOperatorWorld::WhyNotWholePicture(const QString& path) {
    const QByteArray bytes = ReadFileBytes(path);
    if (bytes.isEmpty()) return QStringLiteral("%1 is empty").arg(path);
    if (!bytes.endsWith("\xff\xd9")) return QStringLiteral("%1 (%2 bytes) does not end as a JPEG ends").arg(path).arg(bytes.size());
    QImageReader reader(path);
    if (reader.read().isNull()) return QStringLiteral("%1 does not decode: %2").arg(path, reader.errorString());
    return {};
}

void RandomOperatorWorld::CheckRecordDrive(const OperatorModel& model, const std::string& step) {
    if (!model.recordDriveAbsent) {
        CheckOldDaysKept(step);
        return;
    }
    // The days planted on the letter's disk are away with it. Given a few seconds: a recording
    // begun meanwhile would make the folder at its start.
    WaitFor([] { return false; }, 1500);
    QStringList made;
    if (QFileInfo::exists(m_recordDrive))
        for (QDirIterator it(m_recordDrive, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();)
            made << it.next();
    EXPECT_FALSE(QFileInfo::exists(m_recordDrive))
        << step << ": the record letter's folder " << m_recordDrive.toStdString() << " was absent and is made again, with "
        << made.size() << " entries (" << made.mid(0, 4).join(", ").toStdString() << ")";
}

void RandomOperatorWorld::CheckOldDaysKept(const std::string& step) {
    if (m_recordDrive.isEmpty() || !QFileInfo::exists(m_recordDrive)) return;
    // A day may go once a readable value said it is older than the days to keep.
    int fewestDays = ReadableKeepDays(QStringLiteral("30"));
    for (const QString& written : m_keepDaysHistory)
        if (const int days = ReadableKeepDays(written); days > 0) fewestDays = std::min(fewestDays, days);
    for (auto it = m_oldDays.begin(); it != m_oldDays.end(); ++it) {
        if (QFileInfo::exists(it.key()) || m_oldDaysGone.contains(it.key())) continue;
        if (it.value() > fewestDays) {
            m_oldDaysGone << it.key();
            continue;
        }
        ADD_FAILURE() << step << ": the recordings of " << it.value() << " days ago were deleted while the days to keep read \""
                      << m_keepDaysWritten.toStdString() << "\"" << (ReadableKeepDays(m_keepDaysWritten) < 0 ? " (no number of days)" : "");
        m_oldDaysGone << it.key();
    }
}

int RandomOperatorWorld::RecordDiskFailuresTold() {
    return GetRecordCount(QStringLiteral("select * from Log where LogSubType = %1").arg(kRecordDiskWriteFailedCode));
}

int RandomOperatorWorld::DiskAlarmsRaised() {
    LogServer().Flush();
    return GetRecordCount(QStringLiteral("select * from Alarm where AlarmType = '%1'").arg(int(ALARM_DISK)));
}

// A full record disk: what was being written as it filled is kept, reads back to what it holds
// and stays where the search finds it; the operator was told, once for the disk; nothing on it is
// a recording that holds nothing.
void RandomOperatorWorld::CheckFullRecordDisk(const OperatorModel& model, const std::string& step) {
    if (!model.Full(SmallDisk::Records)) {
        m_recordsCutByFullDisk.clear();
        return;
    }
    // The disk server may find the disk full before a write fails: then its disk alarm stops the
    // recordings, and that tells the operator. A recording waiting for its camera writes nothing
    // and meets the full disk only so.
    if (m_recordingAsDiskFilled) {
        EXPECT_TRUE(WaitFor([&] {
            return RecordDiskFailuresTold() > m_recordFailuresBeforeFull || DiskAlarmsRaised() > m_diskAlarmsBeforeFull;
        }, kSettleMs)) << step << ": the record disk filled under a recording ("
                       << (m_recordsCutByFullDisk.isEmpty() ? std::string("waiting for its camera")
                                                            : m_recordsCutByFullDisk.join(", ").toStdString())
                       << ") and neither a Log row says its recordings could not be written nor a disk alarm was raised";
    }
    const int told = RecordDiskFailuresTold() - m_recordFailuresBeforeFull;
    EXPECT_LE(told, 1) << step << ": one full record disk was told " << told << " times";
    const int alarms = DiskAlarmsRaised() - m_diskAlarmsBeforeFull;
    EXPECT_LE(alarms, 1) << step << ": one full record disk raised " << alarms << " disk alarms";
    for (const QString& file : m_recordsCutByFullDisk)
        EXPECT_TRUE(QFileInfo::exists(file)) << step << ": the recording " << file.toStdString()
                                              << " that the full disk cut short is gone";
    QMap<QString, qint64> files = RecordSizes(QStringLiteral("Normal"));
    files.insert(RecordSizes(QStringLiteral("Alarm")));
    for (auto it = files.begin(); it != files.end(); ++it) {
        const MediaFileFacts facts = ReadMediaFile(it.key());
        EXPECT_TRUE(facts.opened && facts.videoPackets > 0)
            << step << ": the recording " << it.key().toStdString() << " (" << it.value()
            << " bytes) on the full record disk does not read back as a recording";
    }
}
