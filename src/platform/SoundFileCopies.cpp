/*
 * Copies a sound file into a private temporary folder under a numbered name and keeps only the two
 * latest copies there.
 */
#include "platform/SoundFileCopies.h"

#include "platform/RegularFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

QString SoundFileCopies::CopyOf(const QString& path, QString* why) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxSoundBytes, why);
    if (!bytes) return {};
    if (!m_folder.isValid()) {
        if (why) *why = m_folder.errorString();
        return {};
    }
    // The same name ending as the original's, for a loader that goes by it.
    const QString copy = m_folder.filePath(QStringLiteral("%1.%2").arg(++m_made).arg(QFileInfo(path).suffix()));
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(*bytes) != bytes->size() || !out.flush()) {
        if (why) *why = out.errorString();
        out.remove();
        return {};
    }
    out.close();
    // With copies 1 and 2 on disk, making copy 3 removes copy 1; a failed copy returns earlier and
    // removes neither.
    if (!m_previous.isEmpty()) QFile::remove(m_previous);
    m_previous = m_newest;
    m_newest = copy;
    return copy;
}
