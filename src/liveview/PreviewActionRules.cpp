/*
 * Turns the values behind a preview window's actions into stream settings, file paths, captions
 * and menu commands, without any state of its own.
 */
#include "liveview/PreviewActionRules.h"

#include "liveview/CVideoPViewDlg.h"

int RestoreFrameValue(int levelIndex) {
    static constexpr int kValues[] = {0, 5, 15, 20, 25, 30, 35};
    // Index 2 gives 15; 7 or a negative index gives -1.
    return levelIndex >= 0 && levelIndex < 7 ? kValues[levelIndex] : -1;
}

QString SafeFolderName(const QString& name) {
    QString safe = name;
    for (QChar& c : safe)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20) c = u'_';
    // An empty name becomes "_" and ".." becomes "_..", so neither can drop a path level or climb
    // out of the capture folder. "a/b" has already become "a_b".
    if (safe.trimmed().isEmpty() || safe.count(u'.') == safe.size()) safe = QStringLiteral("_") + safe;
    return safe;
}

QString SnapshotPath(const QString& captureFolder, const QString& deviceName, int channelNo, const QDateTime& now) {
    QString folder = captureFolder;
    while (folder.endsWith(u'/') || folder.endsWith(u'\\')) folder.chop(1);
    const QDate d = now.date();
    const QTime t = now.time();
    return QString::asprintf("%s/Realtime/%s/CH%d/%04d-%02d-%02d/%02d%02d%02d.jpg", qUtf8Printable(folder),
                             qUtf8Printable(SafeFolderName(deviceName)), channelNo, d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second());
}

QString DeviceDetailText(const QString& eventText, const QString& name, const QString& address, int port) {
    // All four texts go in with one arg() call, so a "%1" inside a device name is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2(%3_%4)").arg(eventText, name, address, QString::number(port));
}

QString BitRateCaption(int kbps) { return kbps != 0 ? QString::asprintf("%d Kbps", kbps) : QString(); }

int StreamTypeCommand(int streamType) {
    if (streamType == 0) return ID_MENU_STREAM_MAIN;
    if (streamType == 1) return ID_MENU_STREAM_SUB;
    return ID_MENU_STREAM_THIRD;
}
