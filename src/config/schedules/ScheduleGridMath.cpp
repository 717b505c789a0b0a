/*
 * Turns mouse points into day and slot numbers, grows a drag over them and writes the result into
 * a schedule. One GridGeometry serves drawing rectangles, hit test and drag, so all three must be
 * given the same one. A drag runs Begin, MoveTo for each mouse move, then Apply; FormatRunTip
 * takes slot bounds such as FindRun returns.
 */
#include "config/schedules/ScheduleGridMath.h"

#include <algorithm>

namespace {
constexpr int kSlots = _UNIT_SCHEDULE::kQuarterHours;
constexpr int kOn = _UNIT_SCHEDULE::kActive;
}  // namespace

QRect GridGeometry::CellRect(int day, int slot) const {
    const int top = RowTop(day) + 2;
    return QRect(QPoint(CellLeft(slot), top), QPoint(CellLeft(slot) + cellWidth, top + 12));
}

// A 900 x 380 window gives pitch 330 / 6 = 55 and cell width 760 / 95 = 8: the last row starts at
// y 350 and the cells run from x 100 to 868.
GridGeometry MakeGridGeometry(int width, int height) {
    GridGeometry g;
    g.pitch = (height - 30 - 20) / 6;
    // 95, not 96: the grid may end up to one cell wider than the room left for it.
    g.cellWidth = std::max(1, (width - 140) / 95);
    return g;
}

GridCell HitCell(const GridGeometry& g, int x, int y) {
    for (int day = 0; day < _UNIT_SCHEDULE::kDays; ++day) {
        const int top = g.RowTop(day);
        // The same 13 pixel rows that CellRect covers; change both together.
        if (y < top + 2 || y > top + 14) continue;
        for (int slot = 0; slot < kSlots; ++slot)
            if (x >= g.CellLeft(slot) && x <= g.CellLeft(slot) + g.cellWidth) return {day, slot};
    }
    return {};
}

int DragSlot(const GridGeometry& g, int x) {
    if (x <= g.left + 80) return 0;
    if (x >= g.CellLeft(kSlots)) return kSlots - 1;
    // The 81 leaves a border pixel with the left cell, as HitCell does: with left 20 and width 8,
    // x 108 gives slot 0 and x 109 slot 1.
    return (x - g.left - 81) / g.cellWidth;
}

bool GridDrag::Begin(const GridGeometry& g, int x, int y, const _UNIT_SCHEDULE& schedule) {
    const GridCell cell = HitCell(g, x, y);
    if (!cell.IsValid()) return false;
    day = cell.day;
    start = end = lowest = highest = cell.slot;
    repaint = g.CellRect(day, cell.slot);
    firstOn = schedule.Slots[day][cell.slot] == kOn;
    return true;
}

void GridDrag::MoveTo(const GridGeometry& g, int x) {
    end = DragSlot(g, x);
    // Only a new extreme widens repaint. Pressed at 10, dragged to 14 and back to 7, it covers 7
    // to 14 while the selection is 7 to 10.
    if (start <= end && end > highest) {
        highest = end;
        repaint.setRight(g.CellLeft(end + 1));
    } else if (start > end && end < lowest) {
        lowest = end;
        repaint.setLeft(g.CellLeft(end));
    }
}

bool GridDrag::Selects(int d, int slot) const {
    return d == day && slot >= std::min(start, end) && slot <= std::max(start, end);
}

void GridDrag::Apply(_UNIT_SCHEDULE& schedule) const {
    if (day < 0 || start < 0) return;
    for (int slot = std::min(start, end); slot <= std::max(start, end); ++slot)
        schedule.Slots[day][slot] = firstOn ? 0 : kOn;
}

// The slot must be 0 to 95. Every value other than 3 counts as off, so differing off values form
// one run.
SlotRun FindRun(const std::array<int, _UNIT_SCHEDULE::kSlotsPerDay>& day, int slot) {
    SlotRun run;
    run.on = day[slot] == kOn;
    run.start = slot;
    while (run.start > 0 && (day[run.start - 1] == kOn) == run.on) --run.start;
    run.end = slot + 1;
    while (run.end < kSlots && (day[run.end] == kOn) == run.on) ++run.end;
    return run;
}

QString FormatRunTip(int start, int end, bool on, const QString& onText) {
    auto bound = [](int slot) {
        // Slot 50 is 750 minutes, 12:30; the end bound 96 gives 24:00.
        const int minutes = slot * 15;
        return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    };
    QString text = bound(start) + u'-' + bound(end);
    if (on) text += u'(' + onText + u')';
    return text;
}

QString DayToDigits(const std::array<int, _UNIT_SCHEDULE::kSlotsPerDay>& day) {
    QString text(kSlots, Qt::Uninitialized);
    for (int slot = 0; slot < kSlots; ++slot) text[slot] = QChar(char16_t(u'0' + day[slot]));
    return text;
}

int TimeLabelLeft(const GridGeometry& g, int slot, int textWidth, int windowWidth) {
    const int border = g.CellLeft(slot);
    int left = border - textWidth / 2;
    if (slot == 0) left = border;
    if (slot >= _UNIT_SCHEDULE::kQuarterHours) left = border - textWidth;
    // The inner max keeps clamp's upper bound from falling below 0 when the text is wider than the
    // window.
    return std::clamp(left, 0, std::max(0, windowWidth - textWidth));
}
