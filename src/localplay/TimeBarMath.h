#pragma once
// The record time bar's geometry and time arithmetic, kept apart from the widget so each rule
// can be checked as a table: six zoom levels of twelve visible slots, time to x and back, the
// tick labels, re-anchoring after a zoom, keyboard scrolling, the file a pick lands in and the
// order of a row.
#include "RecFileInfo.h"
#include "platform/WinTime.h"

#include <QtCore/QString>
#include <vector>

namespace timebar {

constexpr int kRows = 4;
constexpr int kLabelWidth = 80;
constexpr int kRightMargin = 10;
constexpr int kRulerHeight = 36;
constexpr int kRowPitch = 25;
constexpr int kMaxTicks = 289;
constexpr int kLevels = 6;
constexpr int kVisibleSlots = 12;

struct Hms {
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const Hms&, const Hms&) = default;
};

// A stored tick: its left x and right x (left + slot width - 1), in client coordinates.
struct TickSpan {
    int left = 0;
    int right = -1;
};

int TickCount(int level);
int SlotSeconds(int level);
int SlotWidth(int clientWidth);
// The slot of the level that holds the hour and minute.
int SlotIndex(int level, int hour, int minute);
// Content x of a time of day: 1 px right of its slot's start for the slot's first second.
int TimeToPoint(int level, int slotWidth, int hour, int minute, int second);
// The time of day that a client x stands for, from the ticks of the last paint; false (and out
// unchanged) when x lies in no tick or the slot width is 0. Out-of-range fields read as 0.
bool PointToTime(int level, int slotWidth, const std::vector<TickSpan>& ticks, int x, Hms& out);
// The time of day at which tick k starts (the last tick wraps to 00:00).
Hms TickTime(int level, int k);
QString TickLabel(int level, int k);
// Scroll offset after a zoom step: the slot holding the remembered first visible time at the
// new level comes to the left edge; level 0 shows the whole day.
int ReanchorOffset(int level, int slotWidth, int anchorHour, int anchorMinute);

// Where the ticks stand for one paint, and which are visible.
struct TickLayout {
    std::vector<TickSpan> ticks;  // one per tick of the level
    int firstVisible = 0;
    int lastVisible = 0;
    bool anyVisible = false;
};
TickLayout LayoutTicks(int level, int slotWidth, int offset, int clientLeft, int clientRight);

// Keyboard scrolling at levels above 0; the new offset (unchanged for other keys or level 0).
enum class ScrollKey { PageUp, PageDown, Home, End, Earlier, Later };
int ScrollOffset(ScrollKey key, int level, int offset, int slotWidth, int firstVisible, int lastVisible);

// The row of a y in client coordinates, -1 above the rows or below the last.
int RowAt(int y);

// The file of a sorted row that holds the picked time: a file spanning it (time as picked), or
// the next file after a gap (time = that file's start). False after the last file's end.
bool FindPickedFile(const std::vector<_recfile_info_t>& files, Hms picked, SYSTEMTIME& time, int& index);

// File order, dropping any file that starts in the same second as one kept before it.
void SortRow(std::vector<_recfile_info_t>& files);

SYSTEMTIME ToSystemTime(const _recfile_time_t& t);

}  // namespace timebar
