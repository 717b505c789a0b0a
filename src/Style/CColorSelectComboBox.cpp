/*
 * Shows each combo entry as a shaded colour swatch followed by its text. DrawEntry does this for
 * both the open list, through the item delegate, and the closed box, through paintEvent, so the
 * two look alike. InsertColor stores the colours in an array beside the combo's items, addressed
 * by entry index. With two or more entries, entry 0 shows a strip of several colours instead of
 * its own alone.
 */
#include "Style/CColorSelectComboBox.h"

#include "Style/CColorStatic.h"
#include "Style/TextFit.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QStylePainter>

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kShadeStart = RGBRef(10, 10, 10);
constexpr COLORREF kFocusBackground = RGBRef(52, 52, 52);
// An entry's text starts after its swatch; the swatch is kept narrow, so the longer languages'
// record types still read whole in the narrow bar of local playback.
constexpr int kSwatchWidth = 24;
constexpr int kTextIndent = kSwatchWidth + 8;

COLORREF EntryColour(int entry, const std::vector<COLORREF>& colours) {
    // The unsigned cast turns -1, the index when nothing is selected, into a huge number, so one
    // comparison covers both ends and such an entry is white.
    return unsigned(entry) < colours.size() ? colours[entry] : kWhite;
}

COLORREF RefFromColor(const QColor& c) { return RGBRef(c.red(), c.green(), c.blue()); }

class ColorEntryDelegate : public QStyledItemDelegate {
public:
    explicit ColorEntryDelegate(CColorSelectComboBox* box) : QStyledItemDelegate(box), m_box(box) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_box->DrawEntry(*painter, option.rect, index.row(), option.state & QStyle::State_HasFocus ||
                                                                  option.state & QStyle::State_Selected);
    }
    // Wide enough for the swatch before the text, so that the open list shows each entry whole.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize text = QStyledItemDelegate::sizeHint(option, index);
        // The base size knows nothing of the swatch: a text 60 pixels wide asks for 32 + 60 = 92.
        return {kTextIndent + text.width(), text.height()};
    }

private:
    CColorSelectComboBox* m_box;
};

}  // namespace

std::vector<ColorSegment> ColorComboSwatches(const QRect& swatch, int entry, const std::vector<COLORREF>& colours) {
    const int entries = int(colours.size()) - 1;
    // Leaving early with one entry or none also keeps the division below from dividing by zero.
    if (entry != 0 || entries <= 1) return {{swatch, EntryColour(entry, colours)}};
    // Dividing by one less than the entries lets the last segment take up the rounding rest: 6
    // entries on 24 pixels give 24 / 5 = 4 each, and 6 x 4 fills the swatch. With 4 entries the
    // width is 8, three segments fill it and the fourth is empty.
    const int segment = swatch.width() / (entries - 1);
    std::vector<ColorSegment> strip;
    int left = swatch.left();
    for (int i = 0; i < entries; ++i) {
        // Clipped to the swatch's right edge, so no segment runs into the text.
        const int right = std::min(left + segment, swatch.left() + swatch.width());
        strip.push_back({QRect(left, swatch.top(), right - left, swatch.height()), colours[i]});
        left = right;
    }
    return strip;
}

CColorSelectComboBox::CColorSelectComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new ColorEntryDelegate(this));
}

int CColorSelectComboBox::InsertColor(int index, const QString& text, COLORREF colour, quint32 itemData) {
    // An index below 0 or past the end appends; the position really used is returned.
    const int at = index < 0 || index > count() ? count() : index;
    insertItem(at, text, itemData);
    // The array grows to one more than the entries; elements stay where they are.
    m_colours.resize(count() + 1, 0);
    // The resize has to follow insertItem, so that count() includes the new entry and this index
    // exists. ColorComboSwatches subtracts the one extra element to get the number of entries.
    m_colours[at] = colour;
    return at;
}

QRect CColorSelectComboBox::EntryTextRect(const QRect& entry) { return entry.adjusted(kTextIndent, 0, 0, 0); }

void CColorSelectComboBox::FitEntriesToBox() {
    // The font of the first call is kept and used for every later fit, whatever font the box has
    // by then.
    if (!m_ownFont) m_ownFont = font();
    FitComboEntries(*this, *m_ownFont, kTextIndent);
}

void CColorSelectComboBox::DrawEntry(QPainter& painter, const QRect& rect, int entry, bool focused) const {
    const bool disabled = !isEnabled();
    QColor text = palette().color(QPalette::Active, QPalette::WindowText);
    QColor background = palette().color(QPalette::Active, QPalette::Base);
    if (focused) {
        background = ColorFromRef(kFocusBackground);
        // Inverts the normal text colour for the dark focus background, so black becomes white;
        // the mask drops the alpha bits.
        text = QColor(~text.rgb() & 0xFFFFFF);
    }
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    // Set after the focus colours, so grey text wins when a disabled entry is also focused.
    if (disabled) text = grey;
    painter.fillRect(rect, background);
    // For an entry starting at x = 0 the swatch covers 2 to 25, the full 24 pixels, and the text
    // starts at 32, leaving 6 free between them.
    const QRect swatch(QPoint(rect.left() + 2, rect.top() + 2), QPoint(rect.left() + 1 + kSwatchWidth, rect.bottom() - 2));
    // Segments are taken by copy, since a disabled box recolours them; empty ones are skipped.
    for (ColorSegment segment : ColorComboSwatches(swatch, entry, m_colours)) {
        if (disabled) segment.colour = RefFromColor(grey);
        if (!segment.rect.isEmpty()) DrawGradientRect(painter, segment.rect, segment.colour, kShadeStart, false, true);
    }
    painter.setPen(text);
    painter.drawText(EntryTextRect(rect), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     itemText(entry));
}

void CColorSelectComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    // The style draws only the control itself; the field's content comes from DrawEntry, without
    // focus colours. With nothing selected the index is -1, which gives a white swatch and no
    // text.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawEntry(painter, field, currentIndex(), false);
}
