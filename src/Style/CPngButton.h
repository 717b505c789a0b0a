#pragma once
// The skinned push button: draws itself from a PNG strip of four frames (normal, mouse over,
// pressed or checked, disabled) with an optional caption in its own font, colour and place.
// Clicks arrive as the ordinary clicked() signal.
#include "Style/ColorRef.h"

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtWidgets/QPushButton>

// Which frame of the strip shows for a button state.
int PngButtonFrame(bool disabled, bool pressed, bool checked, bool hover);

// A caption written top to bottom, one character per line; two per line in Chinese (index 0).
QString VerticalCaption(const QString& text, int languageIndex);

class CPngButton : public QPushButton {
    Q_OBJECT
public:
    explicit CPngButton(QWidget* parent = nullptr);

    // Loads the strip and resizes the button to one frame, keeping its top-left corner.
    void LoadImage(const QString& path, bool keepBackground = false);
    void SetButtonText(int xOffset, int yOffset, unsigned format, const QString& text, COLORREF colour,
                       int fontHeight, bool vertical);
    void SetToolTipText(const QString& text, bool activate = true);
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }

    int FrameWidth() const { return m_frameWidth; }
    int CurrentFrame() const;
    bool IsHover() const { return m_hover; }
    int FontWeight() const { return m_fontWeight; }

    // Where and how the caption is drawn, so a layout can be checked against the text it shows.
    struct CaptionLayout {
        QString text;
        QFont font;
        QRect area;
        int flags = 0;
    };
    CaptionLayout Caption() const;
    // A smaller caption font where the caption would not fit the picture.
    void SetCaptionPixelSize(int pixelSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_checked = false;
    bool m_hover = false;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_frameWidth = 0;
    QImage m_image;
    int m_fontWeight = 400;
    QString m_caption;
    COLORREF m_captionColour = 0;
    unsigned m_captionFormat = DT_CENTER;
    int m_captionX = 0;
    int m_captionY = 0;
    bool m_plainCaption = true;
    int m_fontHeight = 18;
    bool m_vertical = false;
    bool m_keepBackground = false;
    QString m_toolTip;
};
