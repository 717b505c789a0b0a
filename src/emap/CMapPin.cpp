/*
 * Draws one frame of an icon strip with a name beneath it, and turns mouse input into messages
 * posted to the map view. Create() fixes the picture and the window size, and later SetImage()
 * calls change the look inside that size. The alarm look is a countdown that SetAlarm() fills and
 * FlashStep(), called at intervals from outside, runs down. A drag moves the widget at once and
 * reports only the pin's id, leaving the view to work out and store the new position.
 */
#include "emap/CMapPin.h"

#include "Style/SkinPaths.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "emap/CMapView.h"
#include "emap/MapGeometry.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace {

// A thousand pins share a handful of icons: each file is decoded once (again when it changes).
QImage LoadIcon(const QString& path) {
    // Time and size tell which state of the file was decoded; a difference in either decodes it
    // again.
    struct Entry {
        QDateTime modified;
        qint64 size = 0;
        QImage image;
    };
    static QHash<QString, Entry> cache;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return QImage();
    auto it = cache.find(path);
    if (it != cache.end() && it->modified == info.lastModified() && it->size == info.size()) return it->image;
    // A file that does not decode is cached as a null image too, and is tried again only after its
    // time or size has changed.
    Entry entry{info.lastModified(), info.size(), QImage(path)};
    cache.insert(path, entry);
    return entry.image;
}

QCursor HandCursor(bool pressed) {
    static const QCursor point(QPixmap(GetSkinDir() + QStringLiteral("res/IDC_189.png")), 6, 0);
    static const QCursor press(QPixmap(GetSkinDir() + QStringLiteral("res/IDC_190.png")), 6, 0);
    return pressed ? press : point;
}

QFont PinFont() {
    QFont font(QStringLiteral("Microsoft YaHei"));
    // The named face is not installed here; the CJK face that is covers every script of the names.
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace

CMapPin::CMapPin(CMapView* view, QWidget* parent) : QWidget(parent), m_view(view) {
    setMouseTracking(true);
    setCursor(HandCursor(false));
}

bool CMapPin::Create(const QString& imagePath, const QString& name, COLORREF textColor, QPoint pos) {
    SetImage(imagePath, name, textColor);
    // Kept apart from the picture's size: DragTo() builds its rectangle from m_createSize, so a
    // later picture of other dimensions does not resize the pin.
    m_createSize = PinWindowSize(m_picture.size());
    setGeometry(QRect(pos, m_createSize));
    setWindowTitle(name);
    setToolTip(name);
    show();
    return true;
}

void CMapPin::SetImage(const QString& imagePath, const QString& name, COLORREF textColor) {
    m_picture = LoadIcon(imagePath);
    m_frameWidth = PinFrameWidth(m_picture.size());
    m_textColor = textColor;
    m_name = name;
    m_imagePath = imagePath;
    update();
}

CIDevice* CMapPin::Channel() const {
    return m_channelId && g_pDeviceCache ? g_pDeviceCache->FindDevice(m_channelId) : nullptr;
}

// Starts the alarm look, or ends it at once. An alarm that arrives while the count runs only
// refills it to kFlashSteps, without a repaint.
void CMapPin::SetAlarm(bool on) {
    if (!on) {
        m_flashCount = 0;
        m_frame = 0;
        RepaintFrame();
        return;
    }
    const bool flashing = m_flashCount > 0;
    m_flashCount = kFlashSteps;
    if (flashing) return;  // a repeated alarm restarts the count
    m_frame = 1;
    RepaintFrame();
}

// The frame falls back one call after the count has reached 0: from 10, ten calls count down to 0
// and the eleventh restores frame 0. A pin without an alarm passes through without a repaint.
void CMapPin::FlashStep() {
    if (m_flashCount > 0) {
        --m_flashCount;
        return;
    }
    const bool wasAlarm = m_frame == 1;
    m_frame = 0;
    if (wasAlarm) RepaintFrame();
}

// The two frames differ only in the icon, so the name band is left out of the update.
void CMapPin::RepaintFrame() { update(QRect(0, 0, m_frameWidth, m_picture.height())); }

void CMapPin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(PinFont());
    // An icon that does not load leaves the name alone in its band, so the pin stays findable.
    if (!m_picture.isNull())
        p.drawImage(QPoint(0, 0), m_picture, QRect(m_frame * m_frameWidth, 0, m_frameWidth, m_picture.height()));
    p.setPen(ColorFromRef(m_textColor));
    // One line, cut at the window's edge without an ellipsis.
    p.drawText(QRect(0, m_picture.height(), 400, kPinNameBand), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               m_name);
    if (m_highlight) {
        p.setPen(QPen(QColor(4, 153, 211), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void CMapPin::PostToView(unsigned msg, const QPoint& globalPos) {
    // The position travels with the message: the view must not depend on where the cursor is
    // by the time it handles it.
    PostMsg(m_view, msg, 0, 0, std::make_unique<QPoint>(globalPos));
}

void CMapPin::mousePressEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    setCursor(HandCursor(true));
    if (event->button() == Qt::LeftButton) {
        if (m_movable) {
            m_dragging = true;
            // The grab point inside the widget; DragTo() subtracts it, so the same spot of the pin
            // stays under the cursor.
            m_dragStart = event->position().toPoint();
        } else {
            m_highlight = false;
        }
        m_buttonDown = true;
        PostToView(WM_LBUTTONDOWN, global);
    } else if (event->button() == Qt::RightButton) {
        PostToView(WM_RBUTTONDOWN, global);
    }
}

void CMapPin::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    setCursor(HandCursor(false));
    if (event->button() == Qt::LeftButton) {
        m_buttonDown = false;
        m_dragging = false;
        PostToView(WM_LBUTTONUP, global);
    } else if (event->button() == Qt::RightButton) {
        PostToView(WM_RBUTTONUP, global);
    }
}

// Qt sends the second press of a double click here instead of to mousePressEvent(), so that press
// starts no drag.
void CMapPin::mouseDoubleClickEvent(QMouseEvent* event) {
    setCursor(HandCursor(false));
    if (event->button() == Qt::LeftButton) PostToView(WM_LBUTTONDBLCLK, event->globalPosition().toPoint());
}

void CMapPin::mouseMoveEvent(QMouseEvent* event) {
    setCursor(HandCursor(m_buttonDown));
    if (m_dragging) {
        DragTo(event->position().toPoint());
        return;
    }
    // A fixed pin lets the map pan under it.
    if (m_view) m_view->PanMove(event->globalPosition().toPoint(), event->buttons() & Qt::LeftButton);
}

// Moves the pin by the cursor's distance from the grab point, or leaves it alone when
// PinDragAllowed() refuses the new place. With the pin at (100, 50), grabbed at (5, 5) and the
// cursor now at (12, 9), the new corner is (107, 54).
void CMapPin::DragTo(const QPoint& point) {
    const QRect newRect(pos() + (point - m_dragStart), m_createSize);
    if (!m_view || !PinDragAllowed(newRect, m_view->GetVisibleImageRect(), m_frameWidth)) return;
    move(newRect.topLeft());
    // Posted for each accepted step, not just at the release, so the stored position follows the
    // drag.
    PostMsg(m_view, WM_MAPPIN_MOVED, WPARAM(m_pinId.toLongLong()), 0);
}

void CMapPin::leaveEvent(QEvent* event) {
    m_buttonDown = false;
    m_highlight = false;
    update();
    QWidget::leaveEvent(event);
}
