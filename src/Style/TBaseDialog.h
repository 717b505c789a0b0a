#pragma once
// Base of the skinned, borderless dialogs: a background image stretched over the client area,
// rounded corners, and moving the window by dragging anywhere on its background.
#include "platform/WindowDrag.h"

#include <QtGui/QImage>
#include <QtWidgets/QDialog>

// The rounded window shape of a w x h window with a corner ellipse of the given size.
QRegion RoundedWindowRegion(QSize window, QSize cornerEllipse);

class TBaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit TBaseDialog(QWidget* parent = nullptr);

    // Replaces the background with a file of the skin folder ("vista\Psw_normal_en.png").
    void SetBackground(const QString& skinName);
    void SetCornerSize(QSize corner);
    bool IsMoving() const { return m_drag.IsMoving(); }
    const QImage& Background() const { return m_pBackground; }

    // A dialog that shows without a place chosen for it is centred first (see CentreWindow).
    void setVisible(bool visible) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    WindowDrag m_drag;
    QImage m_pBackground;
    QSize m_sizeCorner{5, 5};
};
