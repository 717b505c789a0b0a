#pragma once
// An image panel: an image (stretched, or fitted keeping its proportions) on a background
// colour, with an optional centred text in orange on black. Painted in one buffered pass.
#include "Style/ColorRef.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

// Where the image lands in a W x H panel: with fit, natural size when it fits, else scaled to
// the panel's width or height keeping the image's ratio; without fit, the whole panel.
QRect ShowStaticImageRect(QSize image, QSize panel, bool fit);

class CShowStaic : public QWidget {
    Q_OBJECT
public:
    explicit CShowStaic(QWidget* parent = nullptr);

    bool SetImage(const QString& path, bool fit, bool buffered, COLORREF background);
    void SetText(const QString& text);

    const QImage& Image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_background = 0;
    bool m_showImage = true;
    bool m_fit = false;
    QImage m_image;
    bool m_buffered = true;
    QString m_text;
};
