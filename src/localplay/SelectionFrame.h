#pragma once
// The selection frame of the local playback screen. The player windows' cells touch each other,
// so a frame 1 px outside a window lies over its neighbours' edges; a parent paints under its
// children, so the frame is four thin strips kept above the player windows instead.
#include <QtGui/QColor>
#include <QtCore/QRect>
#include <array>

class QWidget;

class SelectionFrame {
public:
    SelectionFrame(QWidget* parent, const QColor& colour);
    // Frames rectangle r (the manager's coordinates); an empty r hides the frame.
    void Frame(const QRect& r);
    QRect Framed() const { return m_framed; }

private:
    std::array<QWidget*, 4> m_edges{};
    QRect m_framed;
};
