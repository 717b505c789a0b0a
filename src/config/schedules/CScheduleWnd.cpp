/*
 * Shows a week as rows of quarter-hour cells and lets the left button switch a stretch within one
 * row. A press starts m_drag, moves stretch it, and the release writes it into m_schedule through
 * Apply. Painting draws the stored colours and, while m_dragging is set, the pending selection
 * over them. InitGrid must run before use, since painting and hit testing both depend on the
 * geometry it computes.
 */
#include "config/schedules/CScheduleWnd.h"

#include "foundation/TextTable.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

namespace {
const QColor kOnColour(67, 88, 232);
const QColor kOffColour(236, 233, 216);
const QColor kSelectionColour(143, 183, 245);
constexpr int kTipShowMs = 500;
// ui-text-ids: 10273 10274 10275 10276 10277 10278 10279
constexpr int kFirstRowName = 10273;
constexpr int kOnRunText = 10897;  // ui-text-ids: 10897
}  // namespace

CScheduleWnd::CScheduleWnd(QWidget* parent)
    : QWidget(parent), m_labelFont(QStringLiteral("Arial")), m_rowFont(QStringLiteral("Microsoft YaHei")) {
    m_labelFont.setPixelSize(13);
    m_labelFont.setStyleHint(QFont::SansSerif);
    m_rowFont.setPixelSize(17);
    // Without tracking, Qt sends move events only while a button is held, and the hover tip would
    // never follow the pointer.
    setMouseTracking(true);
}

void CScheduleWnd::InitGrid() {
    m_rowNames.clear();
    // The names are consecutive text ids, so row 0 reads 10273 and row 6 reads 10279.
    for (int day = 0; day < _UNIT_SCHEDULE::kDays; ++day) m_rowNames.append(GetLangText(kFirstRowName + day));
    for (auto& day : m_schedule.Slots) day.fill(0);
    m_geometry = MakeGridGeometry(width(), height());
    update();
}

void CScheduleWnd::SetSchedule(const _UNIT_SCHEDULE& schedule) {
    m_schedule = schedule;
    // No row is current again until the next hover or press.
    m_currentRow = -1;
    update();
}

void CScheduleWnd::PaintTimeLabels(QPainter& painter) {
    struct Label {
        int slot;
        const char* text;
    };
    // A slot is the hour times four, so 6:00 is slot 24. Slot 96 is one past the last cell and
    // marks the right edge of the row.
    static constexpr Label kLabels[] = {{0, "0:00"}, {24, "6:00"}, {48, "12:00"}, {72, "18:00"}, {96, "24:00"}};
    painter.setFont(m_labelFont);
    const QFontMetrics metrics(m_labelFont);
    for (int day = 0; day < _UNIT_SCHEDULE::kDays; ++day)
        for (const Label& label : kLabels) {
            const QString text = QLatin1String(label.text);
            // drawText takes a baseline, so adding the ascent puts the top of the text 15 pixels
            // above the row.
            painter.drawText(TimeLabelLeft(m_geometry, label.slot, metrics.horizontalAdvance(text), width()),
                             m_geometry.RowTop(day) - 15 + metrics.ascent(), text);
        }
}

void CScheduleWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTimeLabels(painter);
    const GridGeometry& g = m_geometry;
    const QFontMetrics rowMetrics(m_rowFont);
    for (int day = 0; day < _UNIT_SCHEDULE::kDays; ++day) {
        const int top = g.RowTop(day);
        painter.setFont(m_rowFont);
        painter.setPen(Qt::black);
        // Before InitGrid the name list is empty, and a paint then leaves the names out.
        if (day < m_rowNames.size()) painter.drawText(g.left, top + rowMetrics.ascent(), m_rowNames.at(day));
        for (int slot = 0; slot < _UNIT_SCHEDULE::kQuarterHours; ++slot) {
            QColor colour = m_schedule.Slots[day][slot] == _UNIT_SCHEDULE::kActive ? kOnColour : kOffColour;
            // The flag is tested first because m_drag outlives the drag it describes.
            if (m_dragging && m_drag.Selects(day, slot)) colour = kSelectionColour;
            painter.fillRect(QRect(g.CellLeft(slot), top + 2, g.cellWidth, 12), colour);
        }
        // One line more than there are cells closes the right edge. Slot 8 is 2:00 and gets the
        // long hour line, slot 9 a short one. Lines come after the fills, which would otherwise
        // cover them.
        for (int slot = 0; slot <= _UNIT_SCHEDULE::kQuarterHours; ++slot) {
            const int x = g.CellLeft(slot);
            if (slot % 4 == 0)
                painter.drawLine(x, top, x, top + 16);
            else
                painter.drawLine(x, top + 2, x, top + 14);
        }
    }
}

void CScheduleWnd::RepaintDragStrip() {
    m_lastRepaint = m_drag.repaint;
    update(m_drag.repaint.adjusted(0, 0, 1, 1));  // the edges are part of the strip
}

void CScheduleWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !m_dragging) {
        const QPoint pos = event->position().toPoint();
        if (m_drag.Begin(m_geometry, pos.x(), pos.y(), m_schedule)) {
            m_currentRow = m_drag.day;
            m_dragging = true;
            RepaintDragStrip();
        }
    }
    // Every press on the grid is its own. Passed on, it would reach the dialog, which takes a press
    // on its background for the start of moving the window: the window system would then carry
    // the dialog along with the mouse and keep the release from the grid.
    event->accept();
}

void CScheduleWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_dragging) {
        // Only x is passed on, so the drag keeps to its row when the pointer strays up or down.
        m_drag.MoveTo(m_geometry, pos.x());
        RepaintDragStrip();
    } else {
        UpdateTip(pos);
    }
    event->accept();
}

void CScheduleWnd::mouseReleaseEvent(QMouseEvent* event) {
    // Qt keeps the mouse with the pressed widget, so a release outside the window ends the drag too.
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_drag.Apply(m_schedule);
        m_dragging = false;
        // Asked for after the flag is cleared, so the strip is painted in the colours now stored
        // instead of the selection colour.
        RepaintDragStrip();
    }
    event->accept();
}

void CScheduleWnd::UpdateTip(const QPoint& pos) {
    const GridCell cell = HitCell(m_geometry, pos.x(), pos.y());
    // Off the cells, the last tip text and current row stay as they were.
    if (!cell.IsValid()) return;
    m_currentRow = cell.day;
    const SlotRun run = FindRun(m_schedule.Slots[cell.day], cell.slot);
    const QString tip = FormatRunTip(run.start, run.end, run.on, GetLangText(kOnRunText));
    setToolTip(tip);
    // The text is stored even for a hidden grid, but a popup needs a visible one.
    if (isVisible()) QToolTip::showText(mapToGlobal(pos), tip, this, QRect(), kTipShowMs);
}
