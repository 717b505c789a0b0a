#pragma once
// A push button that shows a colour swatch (or the first frame of a picture) inside a double
// 3-D frame with a small drop-down marker; the pin properties dialog opens its palette from it.
#include "Style/ColorRef.h"

#include <QtGui/QImage>
#include <QtWidgets/QPushButton>

// Where the swatch and the marker box of a W x H button lie.
QRect ColorBtnSwatchRect(QSize button);
QRect ColorBtnMarkerRect(QSize button);

class CColorBtn : public QPushButton {
    Q_OBJECT
public:
    explicit CColorBtn(QWidget* parent = nullptr);

    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_colour; }
    // Picture mode; a file that does not load leaves the swatch white.
    void SetImage(const QString& path);
    bool IsPictureMode() const { return m_pictureMode; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_colour = RGBRef(255, 0, 0);
    QImage m_picture;
    bool m_pictureMode = false;
};
