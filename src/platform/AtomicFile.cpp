#include "platform/AtomicFile.h"

#include "platform/Trace.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <sys/stat.h>

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, FileReaders readers) {
    QSaveFile file(path);
    // Unbuffered, and the count checked: a write cut short (disk full, file-size limit) is not an
    // error to QSaveFile, and one that fails only when its buffer is flushed at commit goes unseen;
    // either way it would rename the cut copy over the good file.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // Before the first byte, so the copy beside is never readable by others either.
    if (ok && readers == FileReaders::OwnerOnly) ok = ::fchmod(file.handle(), 0600) == 0;
    if (ok && file.write(bytes) != bytes.size()) {
        if (error) *error = QStringLiteral("Not all bytes could be written");
        return false;  // the copy beside is thrown away with the uncommitted file
    }
    ok = ok && file.commit();
    if (!ok && error) *error = file.errorString();
    return ok;
}

QString DatedSiblingName(const QString& path) {
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    const QString stem = info.path() + '/' + info.completeBaseName() + '_' + stamp;
    QString name = stem + suffix;
    for (int n = 2; QFileInfo::exists(name); ++n) name = stem + '_' + QString::number(n) + suffix;
    return name;
}

QString SetAsideUnreadableFile(const QString& path, const QString& reason) {
    const QString aside = DatedSiblingName(path);
    if (!QFile::rename(path, aside)) {
        VTRACE("%s cannot be read (%s) and could not be set aside", qPrintable(path), qPrintable(reason));
        return QString();
    }
    VTRACE("%s cannot be read (%s); kept as %s, defaults used", qPrintable(path), qPrintable(reason), qPrintable(aside));
    return aside;
}
