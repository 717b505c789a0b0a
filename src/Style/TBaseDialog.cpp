#include "TBaseDialog.h"

#include "Style/SkinPaths.h"
#include "foundation/global.h"
#include "platform/WindowPlacement.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QBitmap>

QRegion RoundedWindowRegion(QSize window, QSize cornerEllipse) {
    if (window.isEmpty()) return QRegion();
    // Drawn into a bitmap so that every pixel whose centre lies inside the shape belongs to
    // the window, the last row and column included.
    QBitmap shape(window);
    shape.fill(Qt::color0);
    QPainter p(&shape);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    p.drawRoundedRect(QRectF(0, 0, window.width(), window.height()), cornerEllipse.width() / 2.0,
                      cornerEllipse.height() / 2.0);
    p.end();
    return QRegion(shape);
}

void TBaseDialog::setVisible(bool visible) {
    // Left to itself, the dialog would be placed by the window manager as it maps it, and Qt may
    // never learn that place: it then maps every point from the wrong one, so a drop-down list
    // opens away from its box and a question away from its dialog. A place chosen before the
    // window exists is the one the window is made at.
    if (visible && isWindow() && !isVisible() && !testAttribute(Qt::WA_Moved)) CentreWindow(this);
    QDialog::setVisible(visible);
}

TBaseDialog::TBaseDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    // The image is the background: nothing is erased before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetBackground(QStringLiteral("vista/DlgBG_background.png"));
}

void TBaseDialog::SetBackground(const QString& skinName) {
    m_pBackground = QImage(SkinFile(skinName));  // a missing file leaves the background unpainted
    update();
}

void TBaseDialog::SetCornerSize(QSize corner) {
    m_sizeCorner = corner;
    setMask(RoundedWindowRegion(size(), m_sizeCorner));
}

void TBaseDialog::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    m_drag.Start(*this, event->globalPosition().toPoint());
    event->accept();
}

void TBaseDialog::mouseMoveEvent(QMouseEvent* event) {
    if (!m_drag.Follow(*this, event->globalPosition().toPoint())) QDialog::mouseMoveEvent(event);
}

void TBaseDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_drag.End();
    QDialog::mouseReleaseEvent(event);
}

void TBaseDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    setMask(RoundedWindowRegion(size(), m_sizeCorner));
}

void TBaseDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawImageInRect(&p, rect(), true, m_pBackground.isNull() ? nullptr : &m_pBackground);
}
