#pragma once
// A cell of a picker: one colour, or the first frame of a pin icon; sunken while the mouse is
// over it; a left click posts WM_ICONCELL_CLICKED (wParam: its control identifier) to its parent.
// The colour palette and the e-map's icon picker are made of them.
#include "Style/ColorRef.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class CMapPinStatic : public QWidget {
    Q_OBJECT
public:
    explicit CMapPinStatic(QWidget* parent = nullptr, int controlId = 0);

    int ControlId() const { return m_controlId; }
    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_colour; }
    // Icon mode: the first third of the picture. False when the file does not load.
    bool SetIconFile(const QString& path);
    bool IsIconMode() const { return m_iconMode; }
    bool IsHover() const { return m_hover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_controlId;
    COLORREF m_colour = RGBRef(255, 0, 0);
    QImage m_picture;
    bool m_iconMode = false;
    bool m_hover = false;
};
