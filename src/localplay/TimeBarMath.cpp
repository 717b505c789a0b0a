/*
 * Turns a zoom level, slot width and scroll offset into tick positions, and turns a click on those
 * ticks back into a time of day and a recording. LayoutTicks places the ticks for one paint; its
 * spans feed PointToTime, and its first and last visible tick feed ScrollOffset. A picked time can
 * go on to FindPickedFile, which needs a row already ordered by SortRow. Nothing is kept between
 * calls, so the caller must pass PointToTime the level and slot width its ticks were laid out
 * with.
 */
#include "TimeBarMath.h"

#include "foundation/global.h"

#include <algorithm>
#include <cstring>

// Strict order on start date, then start time; of two files with the same start neither comes
// before the other, which stable_sort needs and SortRow uses to spot duplicates.
bool RecFileBefore(const _recfile_info_t& a, const _recfile_info_t& b) {
    const _recfile_time_t& x = a.detail.start;
    const _recfile_time_t& y = b.detail.start;
    const int dateA = PackDate(x.year, x.month, x.day);
    const int dateB = PackDate(y.year, y.month, y.day);
    if (dateA != dateB) return dateA < dateB;
    return PackTime(x.hour, x.minute, x.second) < PackTime(y.hour, y.minute, y.second);
}

// fieldSize must be at least 1, to leave room for the terminating zero; null text gives an empty
// field. With fieldSize 5 and the five bytes of "abcé", the cut at 4 falls on the second byte of
// é, so length steps back to 3 and "abc" is stored.
void CopyRecField(char* field, int fieldSize, const char* text) {
    std::memset(field, 0, fieldSize);
    if (!text) return;
    const std::size_t whole = std::strlen(text);
    std::size_t length = std::min<std::size_t>(whole, std::size_t(fieldSize - 1));
    // Text is UTF-8: a cut inside a character would leave a broken one in capture names.
    if (length < whole)
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    std::memcpy(field, text, length);
}

namespace timebar {

namespace {

constexpr int kSlotSeconds[kLevels] = {7200, 3600, 1800, 900, 600, 300};
// One more than the slots in a day, for the closing 24:00 tick: 86400 / 3600 + 1 = 25 at level 1.
constexpr int kTickCounts[kLevels] = {13, 25, 49, 97, 145, 289};

int ClampLevel(int level) { return std::clamp(level, 0, kLevels - 1); }

}  // namespace

int TickCount(int level) { return kTickCounts[ClampLevel(level)]; }
int SlotSeconds(int level) { return kSlotSeconds[ClampLevel(level)]; }
int SlotWidth(int clientWidth) { return std::max(0, (clientWidth - kLabelWidth - kRightMargin) / kVisibleSlots); }

int SlotIndex(int level, int hour, int minute) {
    switch (ClampLevel(level)) {
    case 0: return hour / 2;
    case 1: return hour;
    case 2: return 2 * hour + minute / 30;
    case 3: return 4 * hour + minute / 15;
    case 4: return 6 * hour + minute / 10;
    default: return 12 * hour + minute / 5;
    }
}

// Only the part inside the slot is rounded. At level 1 with 60 px slots, 10:30:00 gives 1800 /
// 3600 * 60 = 30, then 30 + 600 + 1 = 631; scroll offset and label width are not included.
int TimeToPoint(int level, int slotWidth, int hour, int minute, int second) {
    const int slotSeconds = SlotSeconds(level);
    // Seconds since the start of the slot: the day's seconds past the slot boundary.
    const int daySeconds = (hour * 60 + minute) * 60 + second;
    const int into = daySeconds - SlotIndex(level, hour, minute) * slotSeconds;
    const int x = static_cast<int>(static_cast<double>(into) / slotSeconds * slotWidth);
    return x + slotWidth * SlotIndex(level, hour, minute) + 1;
}

bool PointToTime(int level, int slotWidth, const std::vector<TickSpan>& ticks, int x, Hms& out) {
    if (slotWidth == 0) return false;
    level = ClampLevel(level);
    const int searched = std::min<int>(int(ticks.size()), kMaxTicks - 1);  // ticks 0..287
    int k = -1;
    for (int i = 0; i < searched; ++i)
        if (ticks[i].left <= x && x <= ticks[i].right) {
            k = i;
            break;
        }
    if (k < 0) return false;
    const int d = x - ticks[k].left;
    // Level 5 multiplies first, so less is lost to integer division: 35 px into a 70 px slot is
    // 150 s, where 300 / 70 * 35 would give 140.
    const int seconds = level < 5 ? (SlotSeconds(level) / slotWidth) * d : d * 300 / slotWidth;
    const int perHour = 3600 / SlotSeconds(level);  // 0 at level 0
    int baseHour = 0, baseMinute = 0;
    // At level 3, tick 37 gives 37 / 4 = 9 hours and 15 * (37 % 4) = 15 minutes; level 0 has its
    // own branch because perHour is 0 there and would be a divisor.
    if (level == 0) {
        baseHour = 2 * k;
    } else {
        baseHour = k / perHour;
        baseMinute = (SlotSeconds(level) / 60) * (k % perHour);
    }
    int hour = seconds / 3600 + baseHour;
    int minute = (seconds % 3600) / 60 + baseMinute;
    int second = seconds % 60;
    out.hour = hour >= 0 && hour <= 23 ? hour : 0;
    out.minute = minute >= 0 && minute <= 59 ? minute : 0;
    out.second = second >= 0 && second <= 59 ? second : 0;
    return true;
}

Hms TickTime(int level, int k) {
    const int seconds = k * SlotSeconds(level);
    return Hms{(seconds / 3600) % 24, (seconds % 3600) / 60, 0};
}

QString TickLabel(int level, int k) {
    const Hms t = TickTime(level, k);
    return QString::asprintf("%02d:%02d", t.hour, t.minute);
}

int ReanchorOffset(int level, int slotWidth, int anchorHour, int anchorMinute) {
    if (ClampLevel(level) == 0) return 0;
    // At level 2 with 75 px slots, 9:40 is slot 19, so the offset is -1425 and LayoutTicks puts
    // tick 19 right at the label edge.
    return -(SlotIndex(level, anchorHour, anchorMinute) * slotWidth);
}

TickLayout LayoutTicks(int level, int slotWidth, int offset, int clientLeft, int clientRight) {
    TickLayout layout;
    const int count = TickCount(level);
    layout.ticks.resize(count);
    for (int k = 0; k < count; ++k) {
        const int x = slotWidth * k + offset + clientLeft + kLabelWidth;
        layout.ticks[k] = TickSpan{x, x + slotWidth - 1};
        const bool visible = clientLeft + kLabelWidth <= x && x < clientRight - kRightMargin;
        if (!visible) continue;
        if (!layout.anyVisible) {
            layout.anyVisible = true;
            layout.firstVisible = layout.lastVisible = k;
        } else {
            ++layout.lastVisible;
        }
    }
    return layout;
}

int ScrollOffset(ScrollKey key, int level, int offset, int slotWidth, int firstVisible, int lastVisible) {
    if (ClampLevel(level) == 0) return offset;
    const int count = TickCount(level);
    const int lastPage = -(count - 13) * slotWidth;
    switch (key) {
    case ScrollKey::PageUp:
        if (firstVisible >= 12) return offset + 12 * slotWidth;
        return firstVisible > 0 ? 0 : offset;
    case ScrollKey::PageDown:
        return lastVisible + 12 <= count - 1 ? offset - 12 * slotWidth : lastPage;
    case ScrollKey::Home: return 0;
    case ScrollKey::End: return lastPage;
    case ScrollKey::Earlier: return firstVisible == 0 ? offset : offset + slotWidth;
    case ScrollKey::Later: return lastVisible >= count - 1 ? offset : offset - slotWidth;
    }
    return offset;
}

int RowAt(int y) {
    // Tested before the division, since y = 20 would give -16 / 25 = 0 and pass for row 0.
    if (y < kRulerHeight || y >= kRulerHeight + kRows * kRowPitch) return -1;
    return (y - kRulerHeight) / kRowPitch;
}

SYSTEMTIME ToSystemTime(const _recfile_time_t& t) {
    SYSTEMTIME s;
    s.wYear = t.year;
    s.wMonth = t.month;
    s.wDay = t.day;
    s.wHour = t.hour;
    s.wMinute = t.minute;
    s.wSecond = t.second;
    return s;
}

bool FindPickedFile(const std::vector<_recfile_info_t>& files, Hms picked, SYSTEMTIME& time, int& index) {
    for (int i = 0; i < int(files.size()); ++i) {
        const SYSTEMTIME start = ToSystemTime(files[i].detail.start);
        const SYSTEMTIME end = ToSystemTime(files[i].detail.end);
        // A pick has no date, so it borrows that of each file's start; a file from 23:50 to 00:10
        // the next day thus holds 23:55.
        SYSTEMTIME p = start;
        p.wHour = static_cast<uint16_t>(picked.hour);
        p.wMinute = static_cast<uint16_t>(picked.minute);
        p.wSecond = static_cast<uint16_t>(picked.second);
        if (CompareSystemTime(start, p) <= 0 && CompareSystemTime(p, end) <= 0) {
            time = p;
            index = i;
            return true;
        }
        // A pick in the gap before a file starts that file, the row's last file included: the
        // operator clicked just left of a span and expects it to play.
        if (CompareSystemTime(p, start) < 0) {
            time = start;
            index = i;
            return true;
        }
    }
    return false;
}

void SortRow(std::vector<_recfile_info_t>& files) {
    // Stable, so among files starting in the same second the one first in the input is kept;
    // unique compares neighbours only and needs the sort before it.
    std::stable_sort(files.begin(), files.end(), RecFileBefore);
    auto sameSecond = [](const _recfile_info_t& a, const _recfile_info_t& b) {
        return !RecFileBefore(a, b) && !RecFileBefore(b, a);
    };
    files.erase(std::unique(files.begin(), files.end(), sameSecond), files.end());
}

}  // namespace timebar
