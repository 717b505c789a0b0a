#pragma once
// How local playback reads a record file: the device text, channel and time of day in its name,
// and the time-bar record of a file that a search found or the operator opened by hand.
#include "RecFileInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <string>

struct SearchFileResult;

namespace localplay {

constexpr std::uint32_t kNormalSpanColour = 0xFFA346;  // COLORREF of RGB(70, 163, 255)
constexpr std::uint32_t kAlarmSpanColour = 0x0000FF;   // red

struct RecordName {
    std::string device;  // UTF-8
    int channel = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Reads "[<address>_]...CHnn_hh_mm_ss.avi": false for a name under 17 characters, without "_",
// or with nothing after a leading address. The channel comes from a "CHnn" segment wherever it
// stands (the recorder puts the port in front of it); the time from the last 12 characters.
bool ParseRecordFileName(const QString& name, RecordName& out);

// The time-bar record of a file a search found: its span ends at 23:59:59 of its start day when
// it runs into the next day; alarm recordings are red.
_recfile_info_t FoundFileRecord(const SearchFileResult& result);

// The record of a file opened by hand: its day from the last write, its time from the name
// (00:00:00 when the name is not in record form, then of record type 3), its end after its
// length.
_recfile_info_t OpenedFileRecord(const QString& path, const QDateTime& lastWrite, std::int64_t sizeBytes,
                                 int lengthSeconds);

}  // namespace localplay
