#pragma once
// The week schedule grid: seven rows (Sunday first) of 96 quarter-hour cells. The operator
// switches cells by pressing on one and dragging along its row; hovering shows the stretch of
// like cells around the cell. The grid holds a whole schedule record as its model and never
// touches the database: its host copies a record in and reads it back to save it.
#include "config/schedules/ScheduleGridMath.h"

#include <QtGui/QFont>
#include <QtWidgets/QWidget>

class CScheduleWnd : public QWidget {
    Q_OBJECT
public:
    explicit CScheduleWnd(QWidget* parent = nullptr);

    // Once, after the window has its size: row names, an empty model, the geometry.
    void InitGrid();
    void SetSchedule(const _UNIT_SCHEDULE& schedule);
    const _UNIT_SCHEDULE& GetSchedule() const { return m_schedule; }

    const GridGeometry& Geometry() const { return m_geometry; }
    int CurrentRow() const { return m_currentRow; }
    bool IsDragging() const { return m_dragging; }
    const GridDrag& Drag() const { return m_drag; }
    // What the last mouse step asked to repaint (the drag's strip, never the whole grid).
    QRect LastRepaintRect() const { return m_lastRepaint; }
    QString TipText() const { return toolTip(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RepaintDragStrip();
    void PaintTimeLabels(class QPainter& painter);
    void UpdateTip(const QPoint& pos);

    _UNIT_SCHEDULE m_schedule;
    GridGeometry m_geometry;
    QStringList m_rowNames;
    int m_currentRow = -1;
    bool m_dragging = false;
    GridDrag m_drag;
    QRect m_lastRepaint;
    QFont m_labelFont;
    QFont m_rowFont;
};
