#pragma once
// A temporary program folder whose Drives.ini maps record disks to folders of their own,
// with helpers to lay out recordings in the record tree.
#include "common/TempDir.h"
#include "platform/Drives.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStorageInfo>
#include <QtCore/QString>
#include <sys/stat.h>

class RecordTree : public TempProgramDir {
public:
    explicit RecordTree(const QString& letters = QStringLiteral("CDE")) {
        QFile ini(file(QStringLiteral("Drives.ini")));
        if (ini.open(QIODevice::WriteOnly)) {
            ini.write("[Drives]\n");
            for (QChar letter : letters) {
                QDir().mkpath(driveFolder(letter));
                ini.write(QStringLiteral("%1=%2\n").arg(letter).arg(driveFolder(letter)).toUtf8());
            }
        }
        ini.close();
        ReloadDriveMap();
    }
    ~RecordTree() { ReloadDriveMap(); }

    QString driveFolder(QChar letter) const { return path() + QStringLiteral("drive_") + letter; }

    // "<drive>/VOV/Record/<Normal|Alarm>/<device>/<day>"
    QString dayFolder(QChar letter, const QString& kind, const QString& device, const QString& day) const {
        return driveFolder(letter) + QStringLiteral("/VOV/Record/") + kind + '/' + device + '/' + day;
    }

    // A recording cut by a crash: a video stream's headers, one whole picture of `pictureBytes`
    // (sparse) and the next cut short, last written long before this run. Its repair copies
    // `pictureBytes`, for tests that catch a repair while it runs.
    static constexpr quint32 kSlowRepairPicture = 256u << 20;
    static QString makeCutRecording(const QString& folder, const QString& name, quint32 pictureBytes) {
        const auto le32 = [](quint32 v) { return QByteArray(1, char(v)) + char(v >> 8) + char(v >> 16) + char(v >> 24); };
        const auto chunk = [&](const char* tag, const QByteArray& data) { return tag + le32(data.size()) + data; };
        const QByteArray strl = "strl" + chunk("strh", "vids" + QByteArray(52, 0)) + chunk("strf", QByteArray(40, 0));
        const QByteArray hdrl = "hdrl" + chunk("avih", QByteArray(56, 0)) + chunk("LIST", strl);
        const QByteArray head = "RIFF" + le32(0xffffffffu) + "AVI " + chunk("LIST", hdrl) + "LIST" + le32(0xffffffffu) +
                                "movi" + "00dc" + le32(pictureBytes);
        QDir().mkpath(folder);
        QFile f(folder + '/' + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size() || !f.seek(head.size() + pictureBytes) ||
            f.write("00dc" + le32(1000) + QByteArray(100, 0)) != 108)
            return {};
        f.flush();  // before the time is set, or the buffered write would be the last
        f.setFileTime(QDateTime(QDate(2024, 5, 1), QTime(8, 10)), QFileDevice::FileModificationTime);
        return f.fileName();
    }

    // Whether the disk holding the folder has room for a repair copy of `bytes` (a fuller disk
    // gets the repair in place, and no copy could be caught running).
    static bool RoomForCopy(const QString& folder, qint64 bytes) {
        return QStorageInfo(folder).bytesAvailable() > 2 * bytes;
    }

    static struct stat StatOf(const QString& path) {
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info;
    }

    // A file of the given size (sparse, so big recordings cost nothing); its folders are created.
    static QString makeFile(const QString& folder, const QString& name, qint64 size = 600000) {
        QDir().mkpath(folder);
        QFile f(folder + '/' + name);
        if (f.open(QIODevice::WriteOnly)) f.resize(size);
        return f.fileName();
    }
};
