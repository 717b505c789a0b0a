#pragma once
// The library's image button: a strip of four frames (normal, hover, pressed or checked,
// disabled) with a caption drawn over it, which can stand one character a line. Its users set
// the checked look and the caption weight themselves and repaint.
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>

namespace quaylet {

// The frame a button draws: 3 disabled, 2 pressed or checked, 1 hovered, 0 otherwise.
int PngButtonFrame(bool enabled, bool pressed, bool checked, bool hover);
// A vertical caption: a line break after every character, after every second one in English.
QString VerticalCaption(const QString& text, int languageId);

class CPngButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CPngButton(QWidget* parent = nullptr, int controlId = 0);

    // Loads the four-frame strip and sizes the button to one frame, keeping its position.
    // A missing file leaves the button without an image.
    bool LoadImage(const QString& path);
    // Caption at the x offset and 6 pixels down, left and top aligned.
    void SetButtonText(int xOffset, const QString& text, QColor colour, int fontHeight, bool vertical);
    void SetToolTipText(const QString& text);

    void SetCheckedLook(bool checked) { m_bChecked = checked; update(); }
    bool CheckedLook() const { return m_bChecked; }
    void SetFontWeight(int weight) { m_nFontWeight = weight; update(); }
    int FontWeight() const { return m_nFontWeight; }
    int ControlId() const { return m_controlId; }
    int FrameWidth() const { return m_frameWidth; }
    const QString& Caption() const { return m_text; }
    // The frame the next paint draws.
    int CurrentFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_controlId;
    QImage m_image;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_bHover = false;
    bool m_bChecked = false;
    QString m_text;
    QColor m_textColour = Qt::black;
    bool m_bWholeRectText = true;
    int m_textFormat = Qt::AlignHCenter;
    QPoint m_textOffset;
    int m_nFontHeight = 18;
    int m_nFontWeight = 400;
    bool m_bVertical = false;
};

}  // namespace quaylet
