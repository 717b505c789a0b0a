#pragma once
// A drop-down list whose entries each carry a colour, drawn as a shaded swatch before the
// entry's text; entry 0 shows the colours of all entries side by side.
#include "Style/ColorRef.h"

#include <QtGui/QFont>
#include <QtWidgets/QComboBox>
#include <optional>
#include <vector>

struct ColorSegment {
    QRect rect;
    COLORREF colour;
    bool operator==(const ColorSegment&) const = default;
};

// The swatches an entry draws in its swatch rectangle: entry 0 a strip of one segment per
// colour (one swatch when the box has a single entry), any other entry one swatch. colours holds
// one element more than there are entries; an index outside it is white.
std::vector<ColorSegment> ColorComboSwatches(const QRect& swatch, int entry, const std::vector<COLORREF>& colours);

class CColorSelectComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CColorSelectComboBox(QWidget* parent = nullptr);

    // Inserts at index (-1 appends); returns the new entry's index.
    int InsertColor(int index, const QString& text, COLORREF colour, quint32 itemData);
    const std::vector<COLORREF>& Colours() const { return m_colours; }

    // Draws one entry as the list and the closed box show it.
    void DrawEntry(QPainter& painter, const QRect& rect, int entry, bool focused) const;
    // The part of an entry's rectangle its text is drawn in: right of the colour swatch.
    static QRect EntryTextRect(const QRect& entry);
    // Writes the entries in the box's own font, or smaller (down to the least allowed) where the
    // longest would not show whole in the closed box at its present width.
    void FitEntriesToBox();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<COLORREF> m_colours{0xFFFFFF};
    std::optional<QFont> m_ownFont;  // before any fitting
};
