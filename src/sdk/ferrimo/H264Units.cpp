/*
 * Cuts H.264 data into units and takes the parameter sets out of a stream description. SplitAnnexB
 * scans for start codes and hands out the bytes between them as spans into the caller's buffer,
 * valid only while that buffer lives. ParameterSetUnits walks the avcC lists itself, uses
 * SplitAnnexB for any other layout, and returns copies.
 */
#include "sdk/ferrimo/H264Units.h"

namespace ferrimo {

namespace {
// Length of a start code (00 00 01 or 00 00 00 01) at `at`, or 0.
size_t StartCodeAt(UnitSpan d, size_t at) {
    if (at + 3 <= d.size() && d[at] == 0 && d[at + 1] == 0 && d[at + 2] == 1) return 3;
    if (at + 4 <= d.size() && d[at] == 0 && d[at + 1] == 0 && d[at + 2] == 0 && d[at + 3] == 1) return 4;
    return 0;
}
}  // namespace

std::vector<UnitSpan> SplitAnnexB(UnitSpan data) {
    std::vector<UnitSpan> units;
    size_t unitStart = 0;
    bool sawStartCode = false;
    for (size_t at = 0; at < data.size();) {
        const size_t code = StartCodeAt(data, at);
        if (code == 0) {
            ++at;
            continue;
        }
        // For 00 00 01 67 00 00 01 68 the second code is found at 4 while unitStart is 3, which
        // yields the single byte 67.
        if (sawStartCode && at > unitStart) units.push_back(data.subspan(unitStart, at - unitStart));
        if (!sawStartCode && at > 0) units.push_back(data.subspan(0, at));  // bytes before the first code
        sawStartCode = true;
        at += code;
        unitStart = at;
    }
    if (!sawStartCode) {
        if (!data.empty()) units.push_back(data);
    } else if (unitStart < data.size()) {
        units.push_back(data.subspan(unitStart));
    }
    return units;
}

std::vector<std::vector<std::uint8_t>> ParameterSetUnits(UnitSpan extradata) {
    std::vector<std::vector<std::uint8_t>> units;
    // Annex B data opens with a zero byte, so a leading 1 marks the avcC layout.
    if (extradata.size() >= 7 && extradata[0] == 1) {
        // avcC: version, profile, compatibility, level, length size, then counted SPS and PPS lists.
        size_t at = 5;
        for (int list = 0; list < 2 && at < extradata.size(); ++list) {
            // The SPS count has only the low five bits of its byte, so 0xE1 means one set; the PPS
            // count fills its byte.
            const int count = list == 0 ? (extradata[at] & 0x1F) : extradata[at];
            ++at;
            for (int i = 0; i < count && at + 2 <= extradata.size(); ++i) {
                const size_t length = size_t(extradata[at]) << 8 | extradata[at + 1];
                at += 2;
                // A length that runs past the end stops the walk; the sets copied so far are still
                // returned.
                if (at + length > extradata.size()) return units;
                units.emplace_back(extradata.begin() + at, extradata.begin() + at + length);
                at += length;
            }
        }
        return units;
    }
    for (UnitSpan unit : SplitAnnexB(extradata)) units.emplace_back(unit.begin(), unit.end());
    return units;
}

}  // namespace ferrimo
