#include "KeyframeStart.h"

namespace media {

namespace {

enum class UnitKind { RandomAccessSlice, OtherSlice, Other };

UnitKind KindOf(std::uint8_t header, AnnexBCodec codec) {
    if (codec == AnnexBCodec::H264) {
        const int type = header & 0x1f;
        if (type == 5) return UnitKind::RandomAccessSlice;  // IDR
        return type >= 1 && type <= 4 ? UnitKind::OtherSlice : UnitKind::Other;
    }
    const int type = (header >> 1) & 0x3f;
    if (type >= 16 && type <= 21) return UnitKind::RandomAccessSlice;  // BLA, IDR, CRA
    return type <= 9 ? UnitKind::OtherSlice : UnitKind::Other;
}

}  // namespace

std::size_t KeyframeStart(const std::uint8_t* data, std::size_t size, AnnexBCodec codec) {
    if (!data) return 0;
    bool afterOtherSlice = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        // A four-byte start code keeps its leading zero.
        const std::size_t unit = i > 0 && data[i - 1] == 0 ? i - 1 : i;
        if (afterOtherSlice) start = unit;
        const UnitKind kind = KindOf(data[i + 3], codec);
        if (kind == UnitKind::RandomAccessSlice) return start;
        afterOtherSlice = kind == UnitKind::OtherSlice;
        i += 2;
    }
    return 0;
}

namespace {

// Whether any unit of the buffer is of one of the wanted kinds.
template <typename Wanted>
bool HoldsUnit(const std::uint8_t* data, std::size_t size, AnnexBCodec codec, Wanted wanted) {
    if (!data) return false;
    for (std::size_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        if (wanted(KindOf(data[i + 3], codec))) return true;
        i += 2;
    }
    return false;
}

}  // namespace

bool HoldsRandomAccessSlice(const std::uint8_t* data, std::size_t size, AnnexBCodec codec) {
    return HoldsUnit(data, size, codec, [](UnitKind kind) { return kind == UnitKind::RandomAccessSlice; });
}

bool HoldsSlice(const std::uint8_t* data, std::size_t size, AnnexBCodec codec) {
    return HoldsUnit(data, size, codec, [](UnitKind kind) { return kind != UnitKind::Other; });
}

bool ContinuesPicture(const std::uint8_t* data, std::size_t size, AnnexBCodec codec) {
    if (!data) return false;
    const std::size_t headerSize = codec == AnnexBCodec::H264 ? 1 : 2;
    for (std::size_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        const std::uint8_t header = data[i + 3];
        const bool delimiter = codec == AnnexBCodec::H264 ? (header & 0x1f) == 9 : ((header >> 1) & 0x3f) == 35;
        if (delimiter) return false;
        if (KindOf(header, codec) != UnitKind::Other) {
            // The slice's first bit: first_mb_in_slice == 0 (its Exp-Golomb code "1") in H.264,
            // first_slice_segment_in_pic_flag in HEVC.
            const std::size_t first = i + 3 + headerSize;
            return first < size && (data[first] & 0x80) == 0;
        }
        i += 2;
    }
    return false;
}

}  // namespace media
