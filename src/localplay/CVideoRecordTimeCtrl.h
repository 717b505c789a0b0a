#pragma once
// The record time bar: a ruler of 12 visible slots at six zoom levels, a label column and four
// rows, one per player window, each showing the spans of its recordings and the window's play
// marker. A click in a row whose marker is active picks a time and tells the parent with
// WM_RECORD_TIME_PICKED (wParam: the control identifier, lParam: the row, -1 for an all-rows
// pick); the parent asks FindPickedFile which file holds it. Rows are touched on the UI thread
// only: the record search hands its results over as posted messages.
#include "RecFileInfo.h"
#include "TimeBarMath.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <array>
#include <vector>

class CVideoRecordTimeCtrl : public QWidget {
    Q_OBJECT
public:
    CVideoRecordTimeCtrl(QWidget* parent, int controlId);

    int ControlId() const { return m_controlId; }

    void SetRowName(int row, const QString& name);
    void AddWndRecTimeRgn(int row, const _recfile_info_t& file);
    void ClearRow(int row);
    void SortRow(int row);
    int GetFileCount(int row) const;
    bool GetRecordFile(_recfile_detail_t& detail, int row, int index) const;
    bool FindPickedFile(int row, SYSTEMTIME& time, int& index) const;
    void SetMarkerTime(int row, int hour, int minute, int second, bool allRows);
    void SetMarkerActive(int row, bool active, bool allRows);

    // A zoom step: 0 in, 1 out.
    void ZoomStep(int direction);

    // State the tests and the screenshot look at.
    int ZoomLevel() const { return m_zoom; }
    int ScrollOffsetPx() const { return m_offset; }
    int MarkerPos(int row) const;
    bool MarkerActive(int row) const;
    bool AllRowsMode() const { return m_allRows; }
    timebar::Hms PickedTime() const { return m_picked; }
    QString HoverText() const { return m_hoverText; }
    QString RowName(int row) const;
    QRect ButtonRect(int button) const { return m_buttonRects[button]; }
    const std::vector<_recfile_info_t>& RowFiles(int row) const { return m_rows[row].files; }
    // The whole bar drawn into an image of the widget's size (what one paint puts on screen).
    QImage Render();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Row {
        QString name;
        int markerPos = 0;
        bool markerActive = false;
        std::vector<_recfile_info_t> files;
    };

    void paintBar(QPainter& painter);
    void paintRulerAndRows(QPainter& painter);
    void paintSpans(QPainter& painter);
    void paintMarkers(QPainter& painter);
    void paintButtons(QPainter& painter);
    void layoutButtons();
    int ButtonAt(const QPoint& point) const;
    bool InSlotColumns(int x) const;
    bool ScreenXVisible(int x) const;
    void PostPick(int row);
    void UpdateHover(const QPoint& point);
    void FollowRulerDrag(const QPoint& point);
    void FollowRowDrag(const QPoint& point);

    int m_controlId;
    std::array<Row, timebar::kRows> m_rows;
    int m_zoom = 0;
    int m_offset = 0;
    int m_slotWidth = 0;
    timebar::TickLayout m_ticks;
    timebar::Hms m_firstVisibleTime;
    bool m_reanchor = false;

    QImage m_buttonImages;  // eight 18 x 18 cells
    QSize m_imageSize;
    std::array<QRect, 2> m_buttonRects;
    int m_hoverButton = -1;
    int m_pressedButton = -1;

    QString m_hoverText;
    bool m_buttonDown = false;
    QElapsedTimer m_sincePress;
    QPoint m_lastPoint;
    int m_pressRow = -1;
    bool m_dragging = false;
    int m_dragX = 0;
    timebar::Hms m_picked;
    bool m_allRows = false;
    int m_allRowsX = 0;
};
