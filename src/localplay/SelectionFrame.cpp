/*
 * Shows a frame around a rectangle with four thin child widgets, one per edge, created hidden and
 * then moved, shown or hidden together by Frame.
 */
#include "SelectionFrame.h"

#include "LocalPlayLayout.h"

#include <QtWidgets/QWidget>

SelectionFrame::SelectionFrame(QWidget* parent, const QColor& colour) {
    for (QWidget*& edge : m_edges) {
        edge = new QWidget(parent);
        edge->setObjectName(QStringLiteral("SelectionFrameEdge"));
        // Clicks on the frame reach the window under it, as if the frame were only drawn.
        edge->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A plain child widget does not paint its palette's window colour unless this is set.
        edge->setAutoFillBackground(true);
        QPalette palette = edge->palette();
        palette.setColor(QPalette::Window, colour);
        edge->setPalette(palette);
        edge->hide();
    }
}

void SelectionFrame::Frame(const QRect& r) {
    m_framed = r;
    if (r.isEmpty()) {
        for (QWidget* edge : m_edges) edge->hide();
        return;
    }
    // RECT's right and bottom are exclusive, while QRect::right() is one less: left 10 and width
    // 100 give 110 here, not 109.
    const RECT framed{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    const std::array<RECT, 4> strips = localplay::FrameEdges(framed);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const RECT& s = strips[i];
        m_edges[i]->setGeometry(s.left, s.top, s.right - s.left, s.bottom - s.top);
        m_edges[i]->show();
        m_edges[i]->raise();
    }
}
