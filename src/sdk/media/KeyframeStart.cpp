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

// Calls visit(i) at each unit's start code (00 00 01 at i, the unit's header at i + 3) until
// visit returns true; true when one did.
template <typename Visit>
bool VisitUnits(const std::uint8_t* data, std::size_t size, Visit visit) {
    if (!data) return false;
    for (std::size_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        if (visit(i)) return true;
        i += 2;
    }
    return false;
}

bool IsAccessUnitDelimiter(std::uint8_t header, AnnexBCodec codec) {
    return codec == AnnexBCodec::H264 ? (header & 0x1f) == 9 : ((header >> 1) & 0x3f) == 35;
}

// Whether the H.264 SEI unit whose payload starts at data (up to the next start code or end) holds
// a recovery point message. Its emulation prevention bytes are taken out as it is read.
bool HoldsRecoveryPoint(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    int zeros = 0;
    auto next = [&](int& byte) {
        for (;;) {
            if (at >= size) return false;
            const std::uint8_t b = data[at++];
            if (zeros >= 2 && b == 3) {  // an emulation prevention byte
                zeros = 0;
                continue;
            }
            if (zeros >= 2 && b <= 2) return false;  // the next start code
            zeros = b == 0 ? zeros + 1 : 0;
            byte = b;
            return true;
        }
    };
    // Each message: its type and its size, each as a run of 0xff bytes and a last byte, then its payload.
    auto readNumber = [&](int& value) {
        value = 0;
        int byte = 0;
        while (next(byte)) {
            value += byte;
            if (byte != 0xff) return true;
        }
        return false;
    };
    int type = 0, length = 0;
    while (at < size && data[at] != 0x80 && readNumber(type) && readNumber(length)) {
        if (type == 6) return true;
        int skipped = 0;
        for (int i = 0; i < length; ++i)
            if (!next(skipped)) return false;
    }
    return false;
}

}  // namespace

std::size_t KeyframeStart(const std::uint8_t* data, std::size_t size, AnnexBCodec codec) {
    bool afterOtherSlice = false;
    std::size_t start = 0;
    const bool found = VisitUnits(data, size, [&](std::size_t i) {
        // A four-byte start code keeps its leading zero.
        const std::size_t unit = i > 0 && data[i - 1] == 0 ? i - 1 : i;
        if (afterOtherSlice) start = unit;
        const UnitKind kind = KindOf(data[i + 3], codec);
        afterOtherSlice = kind == UnitKind::OtherSlice;
        return kind == UnitKind::RandomAccessSlice;
    });
    return found ? start : 0;
}

bool HoldsRandomAccessSlice(const std::uint8_t* data, std::size_t size, AnnexBCodec codec) {
    return VisitUnits(data, size, [&](std::size_t i) { return KindOf(data[i + 3], codec) == UnitKind::RandomAccessSlice; });
}

bool MarksKeyFrame(const std::uint8_t* data, std::size_t size, AnnexBCodec codec) {
    return VisitUnits(data, size, [&](std::size_t i) {
        const std::uint8_t header = data[i + 3];
        if (codec == AnnexBCodec::Hevc) {
            const int type = (header >> 1) & 0x3f;
            return type >= 16 && type <= 23;  // the random-access pictures, reserved types too
        }
        const int type = header & 0x1f;
        return type == 5 || (type == 6 && HoldsRecoveryPoint(data + i + 4, size - i - 4));
    });
}

bool HoldsSlice(const std::uint8_t* data, std::size_t size, AnnexBCodec codec) {
    return VisitUnits(data, size, [&](std::size_t i) { return KindOf(data[i + 3], codec) != UnitKind::Other; });
}

bool ContinuesPicture(const std::uint8_t* data, std::size_t size, AnnexBCodec codec) {
    const std::size_t headerSize = codec == AnnexBCodec::H264 ? 1 : 2;
    bool continues = false;
    VisitUnits(data, size, [&](std::size_t i) {
        const std::uint8_t header = data[i + 3];
        if (IsAccessUnitDelimiter(header, codec)) return true;
        if (KindOf(header, codec) == UnitKind::Other) return false;
        // The slice's first bit: first_mb_in_slice == 0 (its Exp-Golomb code "1") in H.264,
        // first_slice_segment_in_pic_flag in HEVC.
        const std::size_t first = i + 3 + headerSize;
        continues = first < size && (data[first] & 0x80) == 0;
        return true;
    });
    return continues;
}

}  // namespace media
