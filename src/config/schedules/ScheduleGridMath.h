#pragma once
// The arithmetic of the week schedule grid, apart from its window: where rows and cells lie, which
// cell a point hits, how a drag along one row grows and what it writes, the stretch of like cells
// around a slot and its tooltip text, and the text form of a day as TimeSchedule stores it.
#include "config/schedules/PlanRecords.h"

#include <QtCore/QRect>
#include <QtCore/QString>

// Pixel geometry, fixed when the grid is set up: row names start at left, the first row at top,
// rows are pitch apart and cells width wide.
struct GridGeometry {
    int left = 20;
    int top = 20;
    int pitch = 0;
    int cellWidth = 1;

    int RowTop(int day) const { return top + pitch * day; }
    // Left edge of slot s; slot 96 is the right edge of the last cell.
    int CellLeft(int slot) const { return left + 80 + cellWidth * slot; }
    // The cell's rectangle, its right and bottom edges included (the border pixel is shared).
    QRect CellRect(int day, int slot) const;
};

// The geometry of a grid window of width x height pixels. Cells are never narrower than one
// pixel: a window narrower than 235 pixels would otherwise give them no width at all.
GridGeometry MakeGridGeometry(int width, int height);

struct GridCell {
    int day = -1;
    int slot = -1;
    bool IsValid() const { return day >= 0; }
    bool operator==(const GridCell&) const = default;
};

// The cell under a point; invalid beside every cell. The border pixel of two cells is the left one's.
GridCell HitCell(const GridGeometry& g, int x, int y);

// Where a time label above the cells starts: "0:00" at the first cell, the end of the day ending
// at the last cell's right edge, the hours between centred on their cell border; always whole
// inside the window (the end-of-day label was cut off at the window's edge).
int TimeLabelLeft(const GridGeometry& g, int slot, int textWidth, int windowWidth);

// The slot a drag has reached at x: clamped to 0 left of the cells and to 95 right of them.
int DragSlot(const GridGeometry& g, int x);

// One drag along a row, from the press to the release.
struct GridDrag {
    int day = -1;
    int start = -1;
    int end = -1;
    int lowest = -1;
    int highest = -1;
    bool firstOn = false;  // the pressed cell was on: the drag switches off
    QRect repaint;         // only grows, so cells that left the selection are repainted too

    // Starts on the pressed cell; false (and no drag) beside the cells.
    bool Begin(const GridGeometry& g, int x, int y, const _UNIT_SCHEDULE& schedule);
    // Follows the mouse to x; the row stays the one the drag began in.
    void MoveTo(const GridGeometry& g, int x);
    bool Selects(int d, int slot) const;
    // Writes 0 (a drag that began on an on cell) or 3 over the stretch of its row.
    void Apply(_UNIT_SCHEDULE& schedule) const;
};

// The half-open stretch [start, end) of cells around the slot that share its state (on = 3).
struct SlotRun {
    int start = 0;
    int end = 0;
    bool on = false;
    bool operator==(const SlotRun&) const = default;
};
SlotRun FindRun(const std::array<int, _UNIT_SCHEDULE::kSlotsPerDay>& day, int slot);

// "08:00-12:30", followed by "(" onText ")" for an on stretch.
QString FormatRunTip(int start, int end, bool on, const QString& onText);

// A day as TimeSchedule stores it: one character per quarter hour, the slot value plus '0', so
// the loader's reading gives the same values back (digits it does not know pass through).
QString DayToDigits(const std::array<int, _UNIT_SCHEDULE::kSlotsPerDay>& day);
