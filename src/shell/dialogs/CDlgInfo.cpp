#include "shell/dialogs/CDlgInfo.h"

#include "Style/CColorStatic.h"
#include "foundation/TextTable.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QTextOption>
#include <QtWidgets/QApplication>

#include <utility>

namespace {
constexpr int kStep = 2;
constexpr int kFastTickMs = 5;
constexpr int kSlowTickMs = 10;
constexpr int kHideCheckMs = 5000;
// The designed window and the message field inside it, in pixels.
const QSize kFullSize(250, 170);
const QRect kMessageRect(10, 12, 230, 124);
const QRect kSecondRect(8, 154, 234, 13);

// A long file name holds no space to break at: it breaks where it must instead of running out
// at the window's right edge.
QTextOption NoticeTextOption() {
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}
}  // namespace

QPoint DlgInfoPosition(const QRect& workArea, int screenHeight, QSize fullSize, int visibleHeight) {
    return QPoint(workArea.left() + workArea.width() - fullSize.width(), screenHeight - visibleHeight);
}

CDlgInfo::CDlgInfo(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_fullRect = QRect(QPoint(0, 0), kFullSize);
    resize(kFullSize);
    m_messageField = CColorStatic::Create(this, QString(), 0);
    m_messageField->setGeometry(kMessageRect);
    m_messageField->hide();
    m_secondField = CColorStatic::Create(this, QString(), RGBRef(255, 255, 255));
    m_secondField->setGeometry(kSecondRect);
    m_secondField->hide();
    for (auto [id, t] : {std::pair{kHideCheckTimer, &m_hideCheck}, {kSlideUpTimer, &m_slideUp},
                         {kSlideDownTimer, &m_slideDown}})
        connect(t, &QTimer::timeout, this, [this, id = id] { OnTimer(id); });
    m_repaintPause.setSingleShot(true);
    connect(&m_repaintPause, &QTimer::timeout, this, &CDlgInfo::OnRepaintPauseEnd);
    if (const QScreen* screen = QApplication::primaryScreen())
        SetScreenGeometry(screen->availableGeometry(), screen->geometry().height());
    m_cursorInside = [](const QRect& window) { return window.contains(QCursor::pos()); };
}

void CDlgInfo::SetScreenGeometry(const QRect& workArea, int screenHeight) {
    m_workArea = workArea;
    m_screenHeight = screenHeight;
}

QTimer& CDlgInfo::timer(int timerId) {
    return timerId == kHideCheckTimer ? m_hideCheck : timerId == kSlideUpTimer ? m_slideUp : m_slideDown;
}

void CDlgInfo::startTimer(int timerId, int ms) { timer(timerId).start(ms); }
void CDlgInfo::stopTimer(int timerId) { timer(timerId).stop(); }

bool CDlgInfo::IsTimerRunning(int timerId) const {
    return const_cast<CDlgInfo*>(this)->timer(timerId).isActive();
}

int CDlgInfo::TimerInterval(int timerId) const { return const_cast<CDlgInfo*>(this)->timer(timerId).interval(); }

bool CDlgInfo::cursorInside() const { return m_cursorInside && m_cursorInside(frameGeometry()); }

void CDlgInfo::ShowInfo(int kind, const QString& text, const QString&) {
    // A label's clear() repaints it, and the window under it, even when it was empty already.
    for (CColorStatic* field : {m_messageField, m_secondField})
        if (!field->text().isEmpty()) field->clear();
    if (kind == 0) {
        m_messageField->show();
        m_secondField->hide();
        setWindowTitle(GetLangText(10163));
        m_message = text;
    }
    m_kind = kind;
    startTimer(kSlideUpTimer, kFastTickMs);
    Repaint();
}

void CDlgInfo::Repaint() {
    if (m_repaintPause.isActive()) {
        m_repaintOwed = true;
        return;
    }
    update();
    m_repaintPause.start(kRepaintMs);
}

void CDlgInfo::OnRepaintPauseEnd() {
    if (!std::exchange(m_repaintOwed, false)) return;
    update();
    m_repaintPause.start(kRepaintMs);
}

void CDlgInfo::OnTimer(int timerId) {
    switch (timerId) {
    case kSlideUpTimer: OnSlideUp(); break;
    case kHideCheckTimer: OnHideCheck(); break;
    case kSlideDownTimer: OnSlideDown(); break;
    default: break;
    }
}

void CDlgInfo::OnSlideUp() {
    stopTimer(kSlideDownTimer);
    stopTimer(kHideCheckTimer);
    if (m_visibleHeight > OuterSize().height()) {
        stopTimer(kSlideUpTimer);
        startTimer(kHideCheckTimer, kHideCheckMs);
        return;
    }
    m_visibleHeight += kStep;
    moveToVisibleHeight();
}

void CDlgInfo::OnHideCheck() {
    if (cursorInside()) return;  // looked at again in 5 seconds
    stopTimer(kHideCheckTimer);
    startTimer(kSlideDownTimer, kFastTickMs);
}

void CDlgInfo::OnSlideDown() {
    stopTimer(kHideCheckTimer);
    if (cursorInside()) {
        // The operator looks at it: rise again, a little slower.
        stopTimer(kSlideDownTimer);
        startTimer(kSlideUpTimer, kSlowTickMs);
    }
    if (m_visibleHeight < 0) {
        m_secondField->clear();
        stopTimer(kSlideDownTimer);
        hide();
        return;
    }
    m_visibleHeight -= kStep;
    moveToVisibleHeight();
}

// The window keeps its full size and only its place changes: the part below the screen's
// bottom edge is what is not shown yet.
// The window with its frame, as the desktop draws it: all of it is to stand on the screen.
QSize CDlgInfo::OuterSize() const { return frameGeometry().size().expandedTo(m_fullRect.size()); }

void CDlgInfo::moveToVisibleHeight() {
    resize(m_fullRect.size());
    move(DlgInfoPosition(m_workArea, m_screenHeight, OuterSize(), m_visibleHeight));
    if (m_visibleHeight > 0 && !isVisible()) show();
    Repaint();
}

void CDlgInfo::Collapse() {
    m_visibleHeight = 0;
    stopTimer(kSlideDownTimer);
    stopTimer(kHideCheckTimer);
    stopTimer(kSlideUpTimer);
    hide();
}

void CDlgInfo::closeEvent(QCloseEvent* event) {
    // Closing collapses the window; it is only hidden and rises again with the next message. The
    // close is granted: a refused one would stop a "close every window" of the desktop right here.
    Collapse();
    event->accept();
}

void CDlgInfo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xDD, 0xE6, 0xEF));
    QFont font = QApplication::font();
    font.setPointSize(10);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(kMessageRect), m_message, NoticeTextOption());
}
