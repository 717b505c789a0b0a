/*
 * Draws four arrow buttons around a text button and passes presses to the calendar's Navigate as
 * the button's index, 0 to 4. Create must succeed before the layout makes sense, since the button
 * sizes come from the arrow images. A press starts the repeat timer, ticks step while the mouse is
 * on the pressed button, and the release stops the timer and makes the last step. The hot and
 * pressed indexes drive both painting and stepping, with -1 for none.
 */
#include "Style/CCalendarToolBarWnd.h"

#include "Style/CCalendarWnd.h"
#include "Style/CColorStatic.h"
#include "Style/Frame3d.h"
#include "Style/ResourceImages.h"
#include "foundation/TextTable.h"
#include "platform/Trace.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

namespace {

constexpr COLORREF kStripBlue = RGBRef(54, 159, 242);
// The width of one picture in the image strip, which is cut up by index when painting.
constexpr int kImageWidth = 10;
constexpr int kTodayButton = 2;
// ui-text-ids: 10249 10260 10261 10262
constexpr int kTipTexts[5] = {10249, 10260, 0, 10261, 10262};

}  // namespace

// Tracking delivers moves without a held button, which the hover look and the cursor need.
CCalendarToolBarWnd::CCalendarToolBarWnd(CCalendarWnd* calendar) : QWidget(calendar), m_calendar(calendar) {
    setMouseTracking(true);
    connect(&m_timer, &QTimer::timeout, this, &CCalendarToolBarWnd::OnRepeatTimer);
}

bool CCalendarToolBarWnd::Create() {
    m_images = ResourceBitmap(kBitmapCalendarArrows);
    if (m_images.isNull()) {
        VTRACE("CCalendarToolBarWnd: Can't load images list!");
        return false;
    }
    m_imageSize = QSize(kImageWidth, m_images.height());
    // Buttons are at least as high as a line of text so that the today caption fits. With images
    // 10 high and a font 15 high, the button gets 20 and the strip 20 * 3 / 2 + 2 = 32.
    m_buttonHeight = std::max(2 * m_imageSize.height(), QFontMetrics(QApplication::font()).height());
    m_stripHeight = m_buttonHeight * 3 / 2 + 2;
    m_todayCaption = GetLangText(10266);
    return true;
}

void CCalendarToolBarWnd::SetColors(const QColor& highlight3d, const QColor& shadow3d, const QColor& text) {
    m_highlight3d = highlight3d;
    m_shadow3d = shadow3d;
    m_text = text;
    update();
}

QString CCalendarToolBarWnd::ButtonTip(int button) const {
    // The range test lets HitButton's -1 through as "no tip", and a text number of 0 means the
    // same.
    return button >= 0 && button < 5 && kTipTexts[button] ? GetLangText(kTipTexts[button]) : QString();
}

// The arrows are laid out from both ends and the today button takes what remains, so it has to
// come last. For a width of 200 and images 10 high, the arrows cover 10 to 29, 31 to 50, 149 to
// 168 and 170 to 189, and today gets 52 to 147.
void CCalendarToolBarWnd::resizeEvent(QResizeEvent*) {
    const QRect client = rect().adjusted(0, 2, 0, 0);
    const int buttonWidth = 2 * m_imageSize.height();
    const int top = client.top() + (client.height() - m_buttonHeight) / 2;
    auto button = [&](int left) { return QRect(left, top, buttonWidth, m_buttonHeight); };
    m_buttons[0] = button(10);
    m_buttons[1] = button(m_buttons[0].right() + 2);
    m_buttons[4] = button(client.right() + 1 - 10 - buttonWidth);
    m_buttons[3] = button(m_buttons[4].left() - 1 - buttonWidth);
    m_buttons[2] = QRect(QPoint(m_buttons[1].right() + 2, top), QPoint(m_buttons[3].left() - 2, top + m_buttonHeight - 1));
}

int CCalendarToolBarWnd::HitButton(const QPoint& point) const {
    for (int i = 0; i < 5; ++i)
        if (m_buttons[i].contains(point)) return i;
    return -1;
}

bool CCalendarToolBarWnd::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int button = HitButton(help->pos());
        const QString tip = ButtonTip(button);
        // The button's rectangle is looked up only when there is a tip, because the index is -1
        // beside the buttons.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this, m_buttons[button]);
        return true;
    }
    return QWidget::event(e);
}

void CCalendarToolBarWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawGradientRect(p, rect(), kStripBlue, kStripBlue, false, true);
    for (int i = 0; i < 5; ++i) {
        const QRect r = m_buttons[i];
        const bool hot = i == m_hot, pressed = i == m_pressed;
        const QPoint shift = hot && pressed ? QPoint(1, 1) : QPoint(0, 0);
        if (i == kTodayButton) {
            p.setPen(hot ? palette().color(QPalette::Highlight) : m_text);
            p.drawText(r.translated(shift), Qt::AlignCenter | Qt::TextSingleLine, m_todayCaption);
        } else {
            // The hot pictures follow the five normal ones, so button 3 uses picture 3, or 8 under
            // the mouse.
            const QImage image = StripImage(m_images, hot ? i + 5 : i, kImageWidth);
            const QPoint at(r.left() + (r.width() - m_imageSize.width()) / 2,
                            r.top() + (r.height() - m_imageSize.height()) / 2);
            p.drawImage(at + shift, image);
        }
        if (!hot && !pressed) continue;
        // Pressed with the mouse dragged away gives a raised frame, as for plain hovering; sunken
        // needs both.
        const bool sunken = hot && pressed;
        Draw3dRect(p, r, sunken ? m_shadow3d : m_highlight3d, sunken ? m_highlight3d : m_shadow3d);
    }
}

void CCalendarToolBarWnd::RepaintButton(int button) {
    if (button >= 0 && button < 5) repaint(m_buttons[button]);
}

void CCalendarToolBarWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_calendar->setFocus(Qt::MouseFocusReason);
    m_pressed = m_hot = HitButton(event->position().toPoint());
    if (m_pressed < 0) return;
    RepaintButton(m_pressed);
    setCursor(ResourceCursor(kCursorPressingHand));
    // No step is made on the press itself: a short click gets its single step from the release, a
    // held arrow its first from the timer.
    if (m_pressed != kTodayButton) {
        m_firstStage = true;
        m_repeatCount = 0;
        m_timer.start(kFirstInterval);
    }
}

void CCalendarToolBarWnd::OnRepeatTimer() {
    // The timer runs on while the mouse is off the button, but such ticks neither step nor count.
    if (m_hot < 0 || m_hot != m_pressed) return;
    m_calendar->Navigate(m_pressed);
    if (!m_firstStage) return;
    // Ten ticks raise the count from 0 to 10; the eleventh finds 10, makes its step and restarts
    // the timer at the fast interval. After that nothing is counted.
    if (m_repeatCount == kFirstStageSteps - 1) {
        m_timer.start(kFastInterval);
        m_firstStage = false;
    } else {
        ++m_repeatCount;
    }
}

void CCalendarToolBarWnd::mouseMoveEvent(QMouseEvent* event) {
    const int hit = HitButton(event->position().toPoint());
    if (hit == m_hot) return;
    setCursor(ResourceCursor(kCursorPointingHand));
    const int old = std::exchange(m_hot, hit);
    // While a button is held only that button changes its look, so the others are not redrawn.
    if (m_pressed < 0 || old == m_pressed) RepaintButton(old);
    if (m_pressed < 0 || hit == m_pressed) RepaintButton(hit);
    if (hit < 0 && m_pressed < 0) unsetCursor();
}

void CCalendarToolBarWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // An arrow held for 650 ms has stepped at 300 and 600, and this release adds the third step.
    m_timer.stop();
    m_hot = HitButton(event->position().toPoint());
    if (m_hot >= 0 && m_hot == m_pressed) {
        m_calendar->Navigate(m_pressed);
        setCursor(ResourceCursor(kCursorPointingHand));
    }
    // Cleared before repainting, since repaint() draws at once from these two members.
    const int pressed = std::exchange(m_pressed, -1);
    const int hot = std::exchange(m_hot, -1);
    RepaintButton(pressed);
    RepaintButton(hot);
}
