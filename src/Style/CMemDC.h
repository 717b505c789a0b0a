#pragma once
// One paint drawn off screen and copied onto its target in one transfer when it goes out of scope.
#include <QtGui/QImage>
#include <QtGui/QPainter>

class CMemDC {
public:
    // area: the part of the target to cover (the target's whole window when empty).
    // copyBackground: start from what the target already shows there (when the target's device
    // can be read back: an image or pixmap); otherwise the area starts filled with the target's
    // background brush.
    CMemDC(QPainter& target, QRect area = QRect(), bool copyBackground = false);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    // Draws in the target's coordinates.
    QPainter& painter() { return m_painter; }
    QPainter* operator->() { return &m_painter; }
    QRect area() const { return m_area; }

private:
    QPainter& m_target;
    QRect m_area;
    QImage m_buffer;
    QPainter m_painter;
};
