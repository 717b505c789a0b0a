/*
 * Draws the top strip of the calendar: a grey gradient with the month title, over a flat band
 * holding seven weekday names. SetDate stores the date and the first day of the week and asks for
 * a repaint; paintEvent then builds the texts anew from them in the language of g_nLanguageID.
 */
#include "playback/CCalendarCaptionWnd.h"

#include "playback/PlaybackCalendarLogic.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace quaylet {

void PaintCalendarGradient(QPainter& painter, const QRect& rect) {
    const int h = rect.height();
    if (h <= 0) return;
    const int band = qMax(1, h / 128);
    // Fills from the bottom up, s counting the pixels covered so far: with h 256 the bands are 2
    // high and the grey runs from 0 at the bottom to 84 at the top.
    for (int s = band; s - band < h; s += band) {
        const int level = qMin(s, h) * 84 / h;
        const int top = rect.bottom() + 1 - qMin(s, h);
        painter.fillRect(QRect(rect.left(), top, rect.width(), qMin(band, rect.bottom() + 1 - top)), QColor(level, level, level));
    }
}

CCalendarCaptionWnd::CCalendarCaptionWnd(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CCalendarCaptionWnd::SetDate(const QDate& date, int firstDay) {
    m_date = date;
    m_firstDay = firstDay;
    update();
}

QString CCalendarCaptionWnd::Title() const {
    return CalendarTitle(m_date.year(), m_date.month(), g_nLanguageID, GetPlaybackText);
}

QRect CCalendarCaptionWnd::HeaderCell(int k) const {
    // A width of 300 gives a step of 40, so cell 0 spans x 10 to 50 and cell 1 starts at 50.
    const int step = (width() - 20) / 7;
    return QRect(QPoint(10 + k * step, height() / 2 + 5), QPoint(10 + (k + 1) * step, height() - 1));
}

void CCalendarCaptionWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect titleBand(0, 0, width(), height() * 3 / 5);
    PaintCalendarGradient(p, titleBand);
    p.setPen(QColor(255, 255, 255));
    p.drawLine(titleBand.topLeft(), titleBand.topRight());
    p.setPen(QApplication::palette().color(QPalette::HighlightedText));
    p.drawText(titleBand, Qt::AlignCenter | Qt::TextSingleLine, Title());
    p.fillRect(QRect(0, titleBand.bottom() + 1, width(), height() - titleBand.height()), QColor(46, 46, 46));
    p.setPen(QColor(80, 143, 194));
    for (int k = 0; k < 7; ++k)
        p.drawText(HeaderCell(k), Qt::AlignCenter | Qt::TextSingleLine, GetPlaybackText(CalendarWeekdayCode(k, g_nLanguageID, m_firstDay)));
}

}  // namespace quaylet
