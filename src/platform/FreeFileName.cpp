#include "platform/FreeFileName.h"

#include <QtCore/QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Far more files of one name than a person makes; a folder past it is not walked further.
constexpr int kMostNumbers = 100000;
}  // namespace

QString NumberedFileName(const QString& path, int n) {
    if (n < 2) return path;
    const int nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int cut = dot > nameStart ? dot : int(path.size());
    return path.left(cut) + QLatin1Char('_') + QString::number(n) + path.mid(cut);
}

QString ClaimFreeFileName(const QString& path) {
    for (int n = 1; n <= kMostNumbers; ++n) {
        const QString candidate = NumberedFileName(path, n);
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) return QString();
    }
    return QString();
}

QString IncompleteFileName(const QString& path) {
    const int nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int cut = dot > nameStart ? dot : int(path.size());
    return path.left(cut) + QStringLiteral(".incomplete") + path.mid(cut);
}

QString KeepCutFile(const QString& path, bool holdsAnything) {
    if (holdsAnything && QFile::exists(path)) {
        const QString kept = PublishUnderFreeName(path, IncompleteFileName(path));
        return kept.isEmpty() ? path : kept;  // never lost for want of another name
    }
    QFile::remove(path);
    return QString();
}

QString PublishUnderFreeName(const QString& written, const QString& path) {
    const QByteArray from = QFile::encodeName(written);
    for (int n = 1; n <= kMostNumbers; ++n) {
        const QString candidate = NumberedFileName(path, n);
        // A hard link is made only where no file is: a file that appeared meanwhile stays.
        if (::link(from.constData(), QFile::encodeName(candidate).constData()) == 0) {
            ::unlink(from.constData());
            return candidate;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: the claimed empty name is the program's own.
        const QString claimed = ClaimFreeFileName(path);
        if (claimed.isEmpty()) return QString();
        if (::rename(from.constData(), QFile::encodeName(claimed).constData()) == 0) return claimed;
        ::unlink(QFile::encodeName(claimed).constData());
        return QString();
    }
    return QString();
}
