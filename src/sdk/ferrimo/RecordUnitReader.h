#pragma once
// Reads one of the program's AVI recordings as the record protocol sends it: the parameter
// sets first, then every H.264 unit of every picture, each with its picture's number (from 1)
// and time in ms. A seek starts again at the key picture at or before the position, parameter
// sets first, so the client's decoder can start there.
#include "sdk/brevon/NvrProtocol.h"

#include <QtCore/QString>
#include <cstdint>
#include <deque>
#include <vector>

struct AVFormatContext;

namespace ferrimo {

struct RecordUnit {
    nvr::FrameHeader header;
    std::vector<std::uint8_t> data;
};

class RecordUnitReader {
public:
    RecordUnitReader() = default;
    ~RecordUnitReader();
    RecordUnitReader(const RecordUnitReader&) = delete;
    RecordUnitReader& operator=(const RecordUnitReader&) = delete;

    bool open(const QString& path);
    void close();
    // Size, rate, picture size and last picture number, as the open answer gives them.
    nvr::FileInfo info() const { return m_info; }
    // The next unit; false at the end of the file or on a read error.
    bool next(RecordUnit& unit);
    bool seekSeconds(std::uint32_t seconds);
    // Every byte the protocol sends for the whole file from the start: message header, frame
    // header and data of each unit. Reads the file through and starts it again.
    std::uint64_t protocolBytes();

private:
    bool readPicture();
    void queueParameterSets(std::uint32_t number);
    std::int32_t timeMsOf(std::uint32_t number) const;

    AVFormatContext* m_context = nullptr;
    int m_stream = -1;
    double m_framesPerTick = 0;  // picture numbers per stream time-base tick
    nvr::FileInfo m_info;
    std::vector<std::vector<std::uint8_t>> m_parameterSets;
    std::deque<RecordUnit> m_pending;
    std::uint32_t m_lastNumber = 0;
};

}  // namespace ferrimo
