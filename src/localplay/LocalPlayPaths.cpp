/*
 * Builds the file paths for snapshots and clips as text; no folder is created here. The device
 * text passes through CleanDeviceText before it enters a path, and Joined then puts the relative
 * part under the configured folder with forward slashes. Snapshots take their day from the record
 * and their time from the clock, while clips take both from one source chosen by the record type.
 */
#include "LocalPlayPaths.h"

#include <algorithm>
#include <cstdio>

namespace localplay {

namespace {

QString Joined(const QString& folder, const QString& rest) {
    QString base = folder;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QLatin1Char('/') + rest;
}

// Drops the bytes of a UTF-8 character cut off at the end.
void DropCutCharacter(std::string& text) {
    // Steps back over continuation bytes (10xxxxxx) until start - 1 is the index of the lead byte,
    // whose value tells how long the character must be. A text ending in E4 B8 needs three bytes
    // there but has two, so both go.
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    if (lead < 0x80) return;
    const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (text.size() - (start - 1) < need) text.resize(start - 1);
}

}  // namespace

// The order matters: unwanted bytes go first, then the length is cut, and leading dots go last.
// For a text of dots only the search for another character finds nothing, and std::min turns that
// into erasing the whole text.
std::string CleanDeviceText(const std::string& device) {
    std::string clean;
    for (char c : device) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\') continue;
        // Compared with the last byte kept, not the last one read, so "./." also shrinks to a
        // single dot once its slash is skipped.
        if (c == '.' && !clean.empty() && clean.back() == '.') continue;  // no ".." survives
        clean += c;
    }
    if (clean.size() > 19) {
        clean.resize(19);
        DropCutCharacter(clean);
    }
    // No hidden name either: leading dots go.
    clean.erase(0, std::min(clean.size(), clean.find_first_not_of('.')));
    return clean;
}

SnapshotTarget SnapshotPath(const QString& captureFolder, const std::string& device, int channel, QDate recordDate,
                            QTime now) {
    const QString day = QString::asprintf("%04d-%02d-%02d", recordDate.year(), recordDate.month(), recordDate.day());
    const std::string clean = CleanDeviceText(device);
    SnapshotTarget target;
    if (!clean.empty())
        target.folder = Joined(captureFolder, QStringLiteral("PlayBack/") + QString::fromStdString(clean) +
                                                  QString::asprintf("/CH%02d/", channel) + day);
    else
        target.folder = Joined(captureFolder, day);
    // The name resolves to whole seconds, so two snapshots of one channel within the same second
    // get the same path.
    target.file = target.folder + QString::asprintf("/%02d%02d%02d.jpg", now.hour(), now.minute(), now.second());
    return target;
}

std::optional<QString> ClipPath(const QString& clipFolder, int recordType, const QString& playTimeText,
                                const std::string& device, int channel, const QDateTime& now) {
    if (recordType == 3) {
        const QDate d = now.date();
        const QTime t = now.time();
        return Joined(clipFolder, QString::asprintf("Local/%d-%d-%d_%d_%d_%d.avi", d.year(), d.month(), d.day(),
                                                    t.hour(), t.minute(), t.second()));
    }
    int v[6] = {};
    const std::string text = playTimeText.toStdString();
    // One number read is enough; fields that were not reached keep their 0. "2024-05-06" alone
    // thus gives the folder 2024_05_06 and the time 00_00_00.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) < 1)
        return std::nullopt;
    const QString date = QString::asprintf("%04d_%02d_%02d", v[0], v[1], v[2]);
    const QString time = QString::asprintf("%02d_%02d_%02d", v[3], v[4], v[5]);
    // Concatenated, not formatted: the device text may hold anything a file name can.
    return Joined(clipFolder, QStringLiteral("Local/") + date + QLatin1Char('/') +
                                  QString::fromStdString(CleanDeviceText(device)) +
                                  QString::asprintf("_CH%02d_", channel) + time + QStringLiteral(".avi"));
}

}  // namespace localplay
