/*
 * Draws recordings as coloured spans on a zoomable, scrollable ruler and turns a mouse release
 * into a picked time. The owner fills and sorts the rows and switches a marker on; a release then
 * stores the time, switches that marker off and posts a message to the parent. Painting is more
 * than output: it refreshes the slot width, scroll offset and tick layout that the mouse and key
 * handlers read next. A time's screen x is its pixel position plus the scroll offset plus the
 * label width.
 */
#include "CVideoRecordTimeCtrl.h"

#include "Style/CColorStatic.h"
#include "Style/ColorRef.h"
#include "Style/ResourceImages.h"
#include "Style/SkinPaths.h"
#include "foundation/TextTable.h"
#include "platform/Messages.h"
#include "platform/Trace.h"

#include <QtCore/QThread>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

using namespace timebar;

namespace {

constexpr int kImageCell = 18;
// A press must last this long before a move counts as a drag.
constexpr int kDragDelayMs = 10;

QFont BarFont(int points) {
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(points);
    return font;
}

void DrawMarker(QPainter& painter, int x, int y, int length, bool arrow) {
    painter.drawLine(x, y, x, y + length);
    if (!arrow) return;
    painter.drawLine(x - 3, y + 3, x, y);
    painter.drawLine(x + 3, y + 3, x, y);
}

}  // namespace

// Without mouse tracking Qt sends moves only while a button is held, and no hover time would show.
// The opaque attribute promises that a paint covers the whole widget, which the fill at the start
// of paintBar does.
CVideoRecordTimeCtrl::CVideoRecordTimeCtrl(QWidget* parent, int controlId) : QWidget(parent), m_controlId(controlId) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const QImage strip(SkinFile(QStringLiteral("RecPlayCtr.bmp")));
    // Without the strip m_imageSize stays invalid and paintButtons draws nothing, yet
    // layoutButtons still sets out 18 x 18 areas, so the zoom buttons keep answering clicks.
    if (strip.isNull()) {
        VTRACE("CVideoRecordTimeCtrl: Can't load images list!\n");
    } else {
        m_buttonImages = KeyOutColour(strip, RGBRef(255, 0, 255));
        m_imageSize = QSize(kImageCell, std::min(kImageCell, strip.height()));
    }
}

void CVideoRecordTimeCtrl::SetRowName(int row, const QString& name) {
    if (row < 0 || row >= kRows) return;
    m_rows[row].name = name.left(17);
    update();
}

// Appends in order of arrival, so indexes into the row settle only once SortRow has run. The
// vector has no lock, hence the check for the widget's own thread.
void CVideoRecordTimeCtrl::AddWndRecTimeRgn(int row, const _recfile_info_t& file) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (row < 0 || row >= kRows) return;
    m_rows[row].files.push_back(file);
    VTRACE("AddWndRecTimeRgn size = %d WndIndex = %d\n", int(m_rows[row].files.size()), row);
    update();
}

void CVideoRecordTimeCtrl::ClearRow(int row) {
    if (row < 0 || row >= kRows) return;
    if (!m_rows[row].files.empty()) m_rows[row].files.clear();
    update();
}

// The timebar:: prefix below is needed, because inside the class the plain name finds this method.
// Sorting moves entries, so an index taken earlier may name another file afterwards.
void CVideoRecordTimeCtrl::SortRow(int row) {
    if (row < 0 || row >= kRows) return;
    timebar::SortRow(m_rows[row].files);
    for (const _recfile_info_t& f : m_rows[row].files) {
        const auto& s = f.detail.start;
        const auto& e = f.detail.end;
        VTRACE("S: %02d:%02d:%02d  End: %02d:%02d:%02d Path = %s\n", s.hour, s.minute, s.second, e.hour, e.minute,
              e.second, f.detail.path);
    }
}

int CVideoRecordTimeCtrl::GetFileCount(int row) const {
    if (row < 0 || row >= kRows) return 0;
    return int(m_rows[row].files.size());
}

bool CVideoRecordTimeCtrl::GetRecordFile(_recfile_detail_t& detail, int row, int index) const {
    if (row < 0 || row >= kRows) return false;
    const auto& files = m_rows[row].files;
    if (index < 0 || index >= int(files.size())) return false;
    detail = files[index].detail;
    return true;
}

bool CVideoRecordTimeCtrl::FindPickedFile(int row, SYSTEMTIME& time, int& index) const {
    if (row < 0 || row >= kRows) return false;
    return timebar::FindPickedFile(m_rows[row].files, m_picked, time, index);
}

// Keeps the marker as a pixel position without the scroll offset, which paintMarkers adds, so
// scrolling needs no update here. The row must be valid even when allRows selects the shared
// position.
void CVideoRecordTimeCtrl::SetMarkerTime(int row, int hour, int minute, int second, bool allRows) {
    if (row < 0 || row >= kRows) return;
    const int x = TimeToPoint(m_zoom, m_slotWidth, hour, minute, second);
    int& target = allRows ? m_allRowsX : m_rows[row].markerPos;
    // Successive times that fall on the same pixel cause no repaint.
    if (target == x) return;
    target = x;
    update();
}

// With allRows the row is ignored and the whole bar changes mode; the rows' own flags keep their
// values meanwhile.
void CVideoRecordTimeCtrl::SetMarkerActive(int row, bool active, bool allRows) {
    if (allRows)
        m_allRows = active;
    else if (row >= 0 && row < kRows)
        m_rows[row].markerActive = active;
    update();
}

int CVideoRecordTimeCtrl::MarkerPos(int row) const { return row >= 0 && row < kRows ? m_rows[row].markerPos : 0; }
bool CVideoRecordTimeCtrl::MarkerActive(int row) const {
    return row >= 0 && row < kRows && m_rows[row].markerActive;
}
QString CVideoRecordTimeCtrl::RowName(int row) const { return row >= 0 && row < kRows ? m_rows[row].name : QString(); }

// Steps past either end leave the level alone. The new offset is left to the next paint, because
// m_firstVisibleTime still holds the leftmost time of the old level to anchor on.
void CVideoRecordTimeCtrl::ZoomStep(int direction) {
    if (direction == 0 && m_zoom < kLevels - 1) {
        ++m_zoom;
        m_reanchor = true;
    } else if (direction == 1 && m_zoom > 0) {
        --m_zoom;
        m_reanchor = true;
    }
    update();
    VTRACE("m_iZoomSize=%d\n", m_zoom);
}

// ---- painting ----

QImage CVideoRecordTimeCtrl::Render() {
    // The image starts uninitialised and paintBar fills it. Rendering also updates the layout
    // members, so a call made just for the picture changes state too.
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    paintBar(painter);
    return image;
}

void CVideoRecordTimeCtrl::paintEvent(QPaintEvent*) {
    // One buffer per paint: every mouse move repaints the whole bar.
    const QImage image = Render();
    QPainter(this).drawImage(0, 0, image);
}

// The order matters: the slot width comes first because the layout uses it, and the ruler pass
// settles m_offset before spans and markers add it. The buttons go last, on top of the rest.
void CVideoRecordTimeCtrl::paintBar(QPainter& painter) {
    painter.fillRect(rect(), ColorFromRef(RGBRef(0, 134, 223)));
    m_slotWidth = SlotWidth(width());
    DrawGradientRect(painter, QRect(0, 0, width(), kRulerHeight), RGBRef(54, 159, 242), RGBRef(54, 159, 242), false,
                     true);
    paintRulerAndRows(painter);
    painter.setFont(BarFont(9));
    painter.setPen(Qt::white);
    const int mouseX = mapFromGlobal(QCursor::pos()).x();
    painter.drawText(QRect(mouseX - 40, 0, 80, 30), Qt::AlignCenter, m_hoverText);
    paintSpans(painter);
    paintMarkers(painter);
    paintButtons(painter);
}

void CVideoRecordTimeCtrl::paintRulerAndRows(QPainter& painter) {
    const int w = width();
    for (int i = 0; i <= kRows; ++i) {
        const int y = kRulerHeight + kRowPitch * i;
        painter.setPen(ColorFromRef(RGBRef(78, 78, 78)));
        painter.drawLine(0, y, w, y);
        painter.drawLine(0, y + 2, w, y + 2);
        painter.setPen(ColorFromRef(RGBRef(212, 212, 212)));
        painter.drawLine(0, y + 1, w, y + 1);
        if (i >= 1) {
            const int rowTop = kRulerHeight + kRowPitch * (i - 1);
            painter.fillRect(QRect(0, rowTop + 3, kLabelWidth, 22), ColorFromRef(RGBRef(0, 178, 234)));
            painter.setFont(BarFont(12));
            painter.setPen(Qt::black);
            painter.drawText(QRect(0, rowTop + 6, kLabelWidth, 19), Qt::AlignHCenter | Qt::AlignTop, m_rows[i - 1].name);
        }
        if (i != 0) continue;
        // After a zoom step, turns the time that was leftmost at the old level into an offset at
        // the new one. This must precede the layout, whose result replaces m_firstVisibleTime.
        if (m_reanchor) {
            m_reanchor = false;
            m_offset = ReanchorOffset(m_zoom, m_slotWidth, m_firstVisibleTime.hour, m_firstVisibleTime.minute);
        }
        m_ticks = LayoutTicks(m_zoom, m_slotWidth, m_offset, 0, w);
        if (m_ticks.anyVisible) m_firstVisibleTime = TickTime(m_zoom, m_ticks.firstVisible);
        // With the first tick on screen the bar is at its start, so the scroll snaps to 0; spans
        // and markers later in this paint already use that.
        if (m_ticks.anyVisible && m_ticks.firstVisible == 0) m_offset = 0;
        painter.setFont(BarFont(9));
        for (int k = 0; k < int(m_ticks.ticks.size()); ++k) {
            const int x = m_ticks.ticks[k].left;
            if (!ScreenXVisible(x)) continue;
            painter.setPen(Qt::white);
            painter.drawLine(x, kRulerHeight, x, kRulerHeight - 6);
            painter.setPen(Qt::black);
            painter.drawText(QRect(x - 20, 15, 40, 20), Qt::AlignCenter, TickLabel(m_zoom, k));
        }
    }
    // The boundary ticks of the rows: one white pixel each.
    painter.setPen(Qt::white);
    for (int i = 1; i <= kRows; ++i)
        for (const TickSpan& t : m_ticks.ticks)
            if (ScreenXVisible(t.left)) painter.drawPoint(t.left, kRulerHeight + kRowPitch * i);
}

// Maps start and end to screen pixels and draws what lies right of the label column. With L for
// kLabelWidth, a span from L - 30 to L + 12 is cut to 12 pixels starting at L; one from L - 30 to
// L - 10 ends up with right below left and is skipped.
void CVideoRecordTimeCtrl::paintSpans(QPainter& painter) {
    for (int r = 0; r < kRows; ++r) {
        const int rowTop = kRulerHeight + kRowPitch * r;
        for (const _recfile_info_t& f : m_rows[r].files) {
            const auto& s = f.detail.start;
            const auto& e = f.detail.end;
            const int x1 = TimeToPoint(m_zoom, m_slotWidth, s.hour, s.minute, s.second);
            const int x2 = TimeToPoint(m_zoom, m_slotWidth, e.hour, e.minute, e.second);
            int left = m_offset + kLabelWidth + x1;
            int right = m_offset + kLabelWidth + x2;
            // A recording too short for one pixel still gets one. Widening before the clipping
            // keeps it hidden when scrolled under the labels, as right is then at most
            // kLabelWidth.
            if (left == right) ++right;
            if (left < kLabelWidth) left = kLabelWidth;
            if (right <= left) continue;  // ends on the next day, or scrolled away
            DrawGradientRect(painter, QRect(left, rowTop + 3, right - left, 22), f.colour, RGBRef(10, 10, 10), false,
                             true);
        }
    }
}

// Row mode shows a white arrow in each active row, all-rows mode one plain line down the bar. The
// red drag marker takes no m_offset, because m_dragX comes from the mouse and is already a screen
// distance from the label column.
void CVideoRecordTimeCtrl::paintMarkers(QPainter& painter) {
    if (!m_allRows) {
        painter.setPen(Qt::white);
        for (int r = 0; r < kRows; ++r) {
            const int x = m_rows[r].markerPos + m_offset + kLabelWidth;
            if (m_rows[r].markerActive && ScreenXVisible(x))
                DrawMarker(painter, x, kRulerHeight + kRowPitch * r + 3, 22, true);
        }
        if (m_dragging && m_pressRow >= 0) {
            painter.setPen(QColor(255, 0, 0));
            DrawMarker(painter, m_dragX + kLabelWidth, kRulerHeight + kRowPitch * m_pressRow + 3, 22, true);
        }
        return;
    }
    painter.setPen(Qt::white);
    const int x = m_allRowsX + m_offset + kLabelWidth;
    if (ScreenXVisible(x)) DrawMarker(painter, x, kRulerHeight, height(), false);
    if (m_dragging) {
        painter.setPen(QColor(255, 0, 0));
        DrawMarker(painter, m_dragX + kLabelWidth, kRulerHeight, height(), false);
    }
}

void CVideoRecordTimeCtrl::paintButtons(QPainter& painter) {
    if (m_buttonImages.isNull()) return;
    for (int b = 0; b < 2; ++b) {
        // Button 0 starts at cell 0 and button 1 at cell 4, with one cell further for hover and
        // one for press. Button 1 held under the pointer gives 4 + 1 + 1 = 6, so the source starts
        // at x = 108.
        const int cell = 4 * b + (m_hoverButton == b ? 1 : 0) + (m_pressedButton == b ? 1 : 0);
        const QRect source(cell * kImageCell, 0, kImageCell, m_imageSize.height());
        QRect target(QPoint(), m_imageSize);
        target.moveCenter(m_buttonRects[b].center());
        painter.drawImage(target, m_buttonImages, source);
    }
}

void CVideoRecordTimeCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutButtons();
}

void CVideoRecordTimeCtrl::layoutButtons() {
    const QSize image = m_imageSize.isValid() ? m_imageSize : QSize(kImageCell, kImageCell);
    const int top = (kRulerHeight - image.height()) / 2;
    m_buttonRects[0] = QRect(QPoint(15, top), image);
    // QRect::right() is the last pixel inside, hence the + 1: an 18-pixel button at 15 ends at 32
    // and the next starts at 38, leaving a gap of 5.
    m_buttonRects[1] = QRect(QPoint(m_buttonRects[0].right() + 1 + 5, top), image);
}

// ---- mouse and keys ----

bool CVideoRecordTimeCtrl::InSlotColumns(int x) const { return x >= kLabelWidth && x <= width() - kRightMargin; }
// Unlike InSlotColumns this leaves out the right edge itself, so drawing stops one pixel before
// the last column where a press still counts.
bool CVideoRecordTimeCtrl::ScreenXVisible(int x) const { return x >= kLabelWidth && x < width() - kRightMargin; }

int CVideoRecordTimeCtrl::ButtonAt(const QPoint& point) const {
    for (int b = 0; b < 2; ++b)
        if (m_buttonRects[b].contains(point)) return b;
    return -1;
}

void CVideoRecordTimeCtrl::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    setFocus();
    m_pressedButton = m_hoverButton = ButtonAt(p);
    if (m_pressedButton >= 0) setCursor(Qt::ClosedHandCursor);
    m_lastPoint = p;
    m_sincePress.start();
    m_pressRow = (p.y() - kRulerHeight) / kRowPitch;  // a press low in the ruler counts as row 0
    m_buttonDown = true;
    if (InSlotColumns(p.x()) && p.y() >= 0 && p.y() <= kRulerHeight && m_zoom > 0) setCursor(Qt::ClosedHandCursor);
    if (InSlotColumns(p.x()) && p.y() >= kRulerHeight) {
        m_dragX = p.x() - kLabelWidth;
        // A press below the last row gives a number of kRows or more, so the range test has to
        // come before the index into m_rows.
        const bool rowActive = m_pressRow >= 0 && m_pressRow < kRows && m_rows[m_pressRow].markerActive;
        m_dragging = rowActive || m_allRows;
        if (m_dragging) setCursor(Qt::ClosedHandCursor);
    }
    update();
}

void CVideoRecordTimeCtrl::UpdateHover(const QPoint& p) {
    const int button = ButtonAt(p);
    if (button != m_hoverButton) {
        m_hoverButton = button;
        update();
    }
    m_hoverText.clear();
    if (p.x() < kLabelWidth || p.x() >= width() - kRightMargin) return;
    Hms t;
    PointToTime(m_zoom, m_slotWidth, m_ticks.ticks, p.x(), t);
    m_hoverText = QString::asprintf("%02d:%02d:%02d", t.hour, t.minute, t.second);
}

// Scrolls by the movement since the last handled point: from x 300 to 290 dx is -10, and an offset
// of -20 becomes -30. Leftward movement stops once the last tick is visible, rightward once the
// first is. The point is taken over even when the scroll is refused, so turning back responds at
// once.
void CVideoRecordTimeCtrl::FollowRulerDrag(const QPoint& p) {
    if (!m_buttonDown || m_sincePress.elapsed() <= kDragDelayMs || p.x() == m_lastPoint.x()) return;
    const int dx = p.x() - m_lastPoint.x();
    const bool lastTickVisible = m_ticks.lastVisible >= TickCount(m_zoom) - 1;
    const bool firstTickVisible = m_ticks.anyVisible && m_ticks.firstVisible == 0;
    if ((dx < 0 && !lastTickVisible) || (dx > 0 && !firstTickVisible)) m_offset += dx;
    m_lastPoint = p;
}

// In all-rows mode the drag may cross rows. Otherwise it belongs to the pressed row: leaving that
// row sets m_pressRow to -1, so coming back does not resume the drag and the release picks
// nothing.
void CVideoRecordTimeCtrl::FollowRowDrag(const QPoint& p) {
    if (!m_buttonDown || m_sincePress.elapsed() <= kDragDelayMs) return;
    if (m_allRows) {
        m_dragging = true;
        m_dragX = p.x() - kLabelWidth;
        return;
    }
    if ((p.y() - kRulerHeight) / kRowPitch == m_pressRow) {
        m_dragging = true;
        m_dragX = p.x() - kLabelWidth;
    } else {
        m_dragging = false;
        m_pressRow = -1;
    }
    if (m_pressRow < 0 || m_pressRow >= kRows || !m_rows[m_pressRow].markerActive) m_dragging = false;
}

void CVideoRecordTimeCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (!m_buttonDown) setCursor(Qt::PointingHandCursor);
    UpdateHover(p);
    if (p.x() >= kLabelWidth && p.x() < width() - kRightMargin) {
        // On the shared edge, y == kRulerHeight, the ruler wins when zoomed in; at level 0, where
        // it does not scroll, that line goes to the rows.
        if (p.y() >= 0 && p.y() <= kRulerHeight && m_zoom > 0) {
            if (m_buttonDown) setCursor(Qt::ClosedHandCursor);
            FollowRulerDrag(p);
        } else if (p.y() >= kRulerHeight) {
            FollowRowDrag(p);
        }
    }
    update();
}

void CVideoRecordTimeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    setCursor(Qt::PointingHandCursor);
    const int button = ButtonAt(p);
    // A button acts only when press and release hit the same one, so sliding off cancels. Its
    // index doubles as the direction for ZoomStep.
    if (button >= 0 && button == m_pressedButton) ZoomStep(button);
    m_pressedButton = m_hoverButton = -1;
    const int row = RowAt(p.y());
    if (InSlotColumns(p.x()) && row >= 0) {
        if (!m_allRows) {
            if (row == m_pressRow && m_rows[row].markerActive) {
                // The time must be in m_picked before PostPick, as the message carries just the
                // control and the row. Switching the marker off below makes one activation good
                // for one pick.
                PointToTime(m_zoom, m_slotWidth, m_ticks.ticks, p.x(), m_picked);
                SetMarkerTime(row, m_picked.hour, m_picked.minute, m_picked.second, false);
                m_dragX = p.x() - kLabelWidth;
                m_rows[row].markerActive = false;
                PostPick(row);
            } else if (row != m_pressRow) {
                m_pressRow = -1;
            }
        } else {
            m_dragX = p.x() - kLabelWidth;
            PointToTime(m_zoom, m_slotWidth, m_ticks.ticks, p.x(), m_picked);
            m_allRows = false;
            PostPick(-1);
        }
    }
    m_dragging = false;
    m_buttonDown = false;
    update();
}

void CVideoRecordTimeCtrl::PostPick(int row) {
    PostMsg(parentWidget(), WM_RECORD_TIME_PICKED, WPARAM(m_controlId), LPARAM(row));
}

// One step per event whatever its size: deltas of 120 and 240 both move one level. A purely
// horizontal turn has delta 0 and changes nothing.
void CVideoRecordTimeCtrl::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta > 0) ZoomStep(0);
    if (delta < 0) ZoomStep(1);
    event->accept();
}

void CVideoRecordTimeCtrl::leaveEvent(QEvent* event) {
    m_hoverText.clear();
    m_hoverButton = -1;
    update();
    QWidget::leaveEvent(event);
}

void CVideoRecordTimeCtrl::keyPressEvent(QKeyEvent* event) {
    if (m_zoom == 0) return QWidget::keyPressEvent(event);
    ScrollKey key;
    switch (event->key()) {
    case Qt::Key_PageUp: key = ScrollKey::PageUp; break;
    case Qt::Key_PageDown: key = ScrollKey::PageDown; break;
    case Qt::Key_Home: key = ScrollKey::Home; break;
    case Qt::Key_End: key = ScrollKey::End; break;
    case Qt::Key_Left:
    case Qt::Key_Up: key = ScrollKey::Later; break;
    case Qt::Key_Right:
    case Qt::Key_Down: key = ScrollKey::Earlier; break;
    default: return QWidget::keyPressEvent(event);
    }
    m_offset = ScrollOffset(key, m_zoom, m_offset, m_slotWidth, m_ticks.firstVisible, m_ticks.lastVisible);
    // The text belongs to the ruler before the scroll and would be wrong until the next mouse
    // move.
    m_hoverText.clear();
    // Laid out again at once, so a second key in the same event batch sees the new page.
    m_ticks = LayoutTicks(m_zoom, m_slotWidth, m_offset, 0, width());
    update();
}

// The tips belong to the two button areas rather than the whole widget. Passing the button's
// rectangle makes Qt hide the tip once the pointer leaves it.
bool CVideoRecordTimeCtrl::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int button = ButtonAt(help->pos());
        if (button >= 0)
            QToolTip::showText(help->globalPos(), GetLangText(button == 0 ? 10188 : 10187), this, m_buttonRects[button]);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
