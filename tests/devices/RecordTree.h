#pragma once
// A temporary program folder whose Drives.ini maps record disks to folders of their own,
// with helpers to lay out recordings in the record tree.
#include "common/TempDir.h"
#include "platform/Drives.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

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

    // A file of the given size (sparse, so big recordings cost nothing); its folders are created.
    static QString makeFile(const QString& folder, const QString& name, qint64 size = 600000) {
        QDir().mkpath(folder);
        QFile f(folder + '/' + name);
        if (f.open(QIODevice::WriteOnly)) f.resize(size);
        return f.fileName();
    }
};
