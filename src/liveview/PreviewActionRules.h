#pragma once
// The small rules of a preview window's actions, as pure functions.
#include <QtCore/QDateTime>
#include <QtCore/QString>

// The frame-restore value that a level index 0..6 sends to the stream; -1 for other indexes
// (stored, nothing sent).
int RestoreFrameValue(int levelIndex);

// Where a live snapshot goes: <capture>/Realtime/<device>/CH<n>/<yyyy-mm-dd>/<hhmmss>.jpg. The
// device name is made safe as one folder name (no separators, never "." or "..").
QString SnapshotPath(const QString& captureFolder, const QString& deviceName, int channelNo, const QDateTime& now);
QString SafeFolderName(const QString& name);

// The operation text of a device: "<event text> <name>( <address>_<port>)".
QString DeviceDetailText(const QString& eventText, const QString& name, const QString& address, int port);

// "<kbps> Kbps"; empty for 0, which leaves the caption as it was.
QString BitRateCaption(int kbps);

// The menu command that marks a stream type (0 main, 1 sub, any other the third).
int StreamTypeCommand(int streamType);
