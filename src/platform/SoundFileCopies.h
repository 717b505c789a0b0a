#pragma once
// Private copies of sound files, for a player that opens files by path on a thread of its own
// (Qt Multimedia's sample loader, which waits in open for ever on a FIFO and makes the exit wait
// with it). Each named file is read through ReadRegularFile; the player is handed a regular file
// of this process's own, in a folder only its owner can enter.
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

class SoundFileCopies {
public:
    // Far above any alarm sound; a larger file is refused rather than held in memory.
    static constexpr qint64 kMaxSoundBytes = qint64(64) << 20;

    // The private copy of the file at path; empty, with *why, when the file cannot be used.
    QString CopyOf(const QString& path, QString* why);

private:
    QTemporaryDir m_folder;
    int m_made = 0;
    // The copy before the newest, which a player may still be loading; removed at the next copy.
    QString m_previous;
    QString m_newest;
};
