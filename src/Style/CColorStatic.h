#pragma once
// A label with its own text colour, transparent over its dialog's background or opaque on a
// colour of its own; and the banded gradient fill that the calendar strips and time bars use.
#include "Style/ColorRef.h"

#include <QtWidgets/QLabel>
#include <vector>

class CColorStatic : public QLabel {
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* parent = nullptr);
    // The usual label of a skinned dialog: its text in one colour, transparent over the background.
    static CColorStatic* Create(QWidget* parent, const QString& text, COLORREF textColour);

    // 0xFFFFFFFF stands for the system's button-text colour.
    void SetTextColor(COLORREF colour);
    // 1 changes nothing (keeps a transparent label transparent); any other value makes the label
    // opaque on that colour, 0xFFFFFFFF standing for the system's button-face colour.
    void SetBkColor(COLORREF colour);
    void SetTransparent(bool transparent);
    // Draws a box around the static with its text as the box's caption in the top-left corner,
    // kept a few pixels clear of the box's lines (`top` below the top line, where the box's first
    // row leaves room for it).
    void SetGroupFrame(int top = 2);

    bool IsTransparent() const { return m_transparent; }
    QColor TextColor() const { return m_textColour; }
    QColor BkColor() const { return m_bkColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_transparent = true;
    QColor m_bkColour;
    QColor m_textColour;
};

struct GradientBand {
    QRect rect;
    COLORREF colour;
};

// The bands DrawGradientRect fills: about 128 bands of 1/128 of the extent each, from the start
// colour to the end colour.
std::vector<GradientBand> GradientBands(const QRect& rect, COLORREF endColour, COLORREF startColour, bool horizontal,
                                        bool reverse);

void DrawGradientRect(QPainter& painter, const QRect& rect, COLORREF endColour, COLORREF startColour,
                      bool horizontal, bool reverse);
