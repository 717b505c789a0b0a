#pragma once
// Where the player windows write pictures and clips. A clip of a recording is named like the
// recording it was cut from, with the time the clip starts at; a file whose name says nothing
// usable gives a clip named by the clock.
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <optional>

namespace quaylet {

// "<capture folder>/Playback/YYYY_MM_DD/HH_MM_SS.jpg"; empty without a folder, which would put the
// picture at the root of the file system.
QString CapturePicturePath(const QString& captureFolder, const QDateTime& now);

// A dotted IPv4 address as the clip names take it: exactly three dots, each part's leading number
// at most 255 (a part without digits counts as 0), and not 255.255.255.255.
bool IsClipNameAddress(const QString& text);

struct ParsedClipName {
    QString device;  // the text before the first "_"
    int channel = 0;
    QDateTime start;  // the recording's start: its last-write day at the time in its name
};
// Reads the name of a recording (the part after the last "/"). The channel comes from a segment
// "CH<digits>" when the name has one (the recorder names files "<address>_<port>_CHnn_hh_mm_ss.avi",
// where the segment after the address is the port), else from a 4-character segment after the
// address. None for a name without two "_", a day that is unknown, or a time out of range.
std::optional<ParsedClipName> ParseClipName(const QString& path, const std::optional<QDate>& lastWriteDay);

struct ClipTarget {
    QString path;
    QString folder;  // made before the clip starts
};
// The clip of a recording cut at `positionSeconds`: "<clip>/Local/YYYY_MM_DD/<device>_CHnn_hh_mm_ss.avi"
// when the name parses, else "<clip>/Local/YYYY-MM-DD_hh_mm_ss.avi" by the clock; empty without a
// clip folder.
ClipTarget ClipTargetFor(const QString& clipFolder, const QString& recordingPath,
                         const std::optional<QDate>& lastWriteDay, int positionSeconds, const QDateTime& now);

// A name from a device or the tree made safe as one part of a path: no "/", "\\", ".." or control
// characters (each becomes "_"), never empty.
QString SafePathPart(const QString& name);

// The name a download is saved under and listed by: the last path part of the row's file name, made
// safe, ending ".avi". A device file keeps its whole name (it names the recording, dots and all) and
// gains ".avi" only when it does not end so already, in any case; an NVR file keeps the text before
// its first dot, since its own extension names the raw stream.
QString DownloadFileName(const QString& rowFileName, bool isDeviceFile);
// Deletes the "<name>.avi.part" files a download cut short by an earlier run left in the
// device/channel/day folders below folder (nothing else, nothing deeper: the folder may be one the
// operator also uses otherwise); the number deleted.
int RemoveDownloadLeftovers(const QString& folder);

}  // namespace quaylet
