#pragma once
// A slider drawn from skin bitmaps: a channel (track) and a thumb, each with optional active
// (filled or dragged) and disabled forms, optionally keyed on a transparent colour. It tells its
// parent about position changes by posting WM_SLIDER_POS_CHANGING while the thumb is dragged and
// WM_SLIDER_POS_CHANGED on release and after every handled key (wParam: the control identifier,
// lParam: the position). All keys but Tab stay with the slider.
#include "Style/ColorRef.h"
#include "Style/ResourceImages.h"
#include "Style/SliderMath.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class CBitmapSlider : public QWidget {
    Q_OBJECT
public:
    explicit CBitmapSlider(QWidget* parent = nullptr, int controlId = 0);

    int ControlId() const { return m_controlId; }

    void SetRange(int minimum, int maximum, bool redraw = false);
    void SetRangeMin(int minimum, bool redraw = false);
    void SetRangeMax(int maximum, bool redraw = false);
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    void SetPos(int pos);
    int GetPos() const { return m_pos; }
    int SetPageSize(int size);
    void Enable(bool enable = true);
    bool IsEnabled() const { return m_enabled; }
    bool IsDragging() const { return m_dragging; }

    bool LoadChannelBitmaps(const QString& path, const QString& activePath = QString(),
                            const QString& disabledPath = QString(), bool transparent = false,
                            COLORREF transparentColour = kKeyFromPixel, int pixelX = 0, int pixelY = 0);
    bool LoadThumbBitmaps(const QString& path, const QString& activePath = QString(),
                          const QString& disabledPath = QString(), bool transparent = false,
                          COLORREF transparentColour = kKeyFromPixel, int pixelX = 0, int pixelY = 0);

    // Where the thumb's centre is for the current position (along the slider).
    int ThumbCentre() const { return SliderPixelOfPos(Track(), m_pos); }
    SliderTrack Track() const;

    // Set by the owner right after loading the images.
    int m_marginLeft = 0;
    int m_marginRight = 0;
    int m_marginTop = 0;
    int m_marginBottom = 0;
    bool m_vertical = false;
    bool m_fit = false;
    bool m_drawFocusRect = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void paintChannel(QPainter& painter, int centre);
    void paintThumb(QPainter& painter, int centre);
    // Draws the columns (rows when vertical) [from, to) of an image, tiled when it is too short.
    void drawChannelPart(QPainter& painter, const QImage& image, int from, int to);
    void moveThumbTo(int alongPixel);
    int along(const QPointF& point) const;
    void post(unsigned message);

    int m_controlId;
    int m_max = 100;
    int m_min = 0;
    int m_pos = 0;
    int m_page = 20;
    int m_width = 0;
    int m_height = 0;
    int m_thumbWidth = 0;
    int m_thumbHeight = 0;
    int m_dragOffset = 0;
    bool m_channelLoaded = false;
    bool m_thumbLoaded = false;
    bool m_dragging = false;
    bool m_hasFocus = false;
    bool m_enabled = true;
    QImage m_channel, m_activeChannel, m_disabledChannel;
    QImage m_thumb, m_activeThumb, m_disabledThumb;
};
