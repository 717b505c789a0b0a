/*
 * Fills a fixed-size popup with 49 colour cells and one button, and turns either kind of choice
 * into a single signal. A cell reports its click as a message carrying its identifier, while the
 * button asks the chooser for a colour; a valid result from either goes to Pick, which remembers
 * it, hides the popup and emits colourPicked. The remembered colour is the starting point of the
 * next own choice. The chooser is one static function shared by all instances.
 */
#include "Style/CColorBtnDlg.h"

#include "Style/CMapPinStatic.h"
#include "foundation/TextTable.h"

#include <QtWidgets/QColorDialog>
#include <QtWidgets/QPushButton>

namespace {

// Template 250: 112 x 126 dialog units, the button at 0,80 (112 x 14), in pixels of the
// default dialog font.
constexpr QSize kClientSize(168, 205);
// Equals the end of the fifth cell row: (205 - 20) / 7 gives 26 pixels per row, and 5 x 26 = 130.
// A change of the client height or the gap has to be carried over here.
constexpr int kButtonTop = 130;
constexpr int kButtonGap = 20;
// Cell i gets identifier 2000 + i, so 2000 to 2048; OnMessage subtracts the base to get the index
// back.
constexpr int kCellIdBase = 2000;

QColor AskWithColourDialog(const QColor& initial, QWidget* parent) {
    return QColorDialog::getColor(initial, parent);
}

// An empty function, the initial state, means the system colour dialog.
CColorBtnDlg::ColourChooser& Chooser() {
    static CColorBtnDlg::ColourChooser chooser;
    return chooser;
}

}  // namespace

std::array<QRect, kPaletteCells> PaletteCellRects(QSize client) {
    const int cellWidth = client.width() / 7;
    const int cellHeight = (client.height() - kButtonGap) / 7;
    std::array<QRect, kPaletteCells> cells;
    for (int row = 0; row < 7; ++row) {
        // Rows 5 and 6 are pushed down by the gap: with a height of 205, row 5 starts at 5 x 26 +
        // 20 = 150.
        const int top = row * cellHeight + (row >= 5 ? kButtonGap : 0);
        for (int column = 0; column < 7; ++column)
            cells[row * 7 + column] = QRect(column * cellWidth, top, cellWidth, cellHeight).adjusted(1, 1, -1, -1);
    }
    return cells;
}

const std::array<COLORREF, kPaletteCells>& PaletteColours() {
    // Seven hues in seven rows from light to dark, then the greys.
    static const std::array<COLORREF, kPaletteCells> colours = [] {
        std::array<COLORREF, kPaletteCells> c{};
        const int hues[6] = {0, 30, 60, 120, 210, 280};
        // Saturation and value per row: the first three rows gain saturation at full brightness,
        // the other four darken at full saturation.
        const int values[7][2] = {{40, 255}, {120, 255}, {255, 255}, {255, 200}, {255, 150}, {255, 100}, {255, 60}};
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 6; ++column) {
                const QColor colour = QColor::fromHsv(hues[column], values[row][0], values[row][1]);
                c[row * 7 + column] = RGBRef(colour.red(), colour.green(), colour.blue());
            }
            // Multiplying before dividing keeps the steps even and the ends exact: row 0 gives
            // 255, row 3 gives 128, row 6 gives 0.
            const int grey = 255 - row * 255 / 6;
            c[row * 7 + 6] = RGBRef(grey, grey, grey);
        }
        return c;
    }();
    return colours;
}

void CColorBtnDlg::SetColourChooser(ColourChooser chooser) { Chooser() = std::move(chooser); }

CColorBtnDlg::CColorBtnDlg(QWidget* parent) : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setFixedSize(kClientSize);
    const auto rects = PaletteCellRects(kClientSize);
    for (int i = 0; i < kPaletteCells; ++i) {
        m_cells[i] = new CMapPinStatic(this, kCellIdBase + i);
        m_cells[i]->setGeometry(rects[i]);
        m_cells[i]->SetColor(PaletteColours()[i]);
        m_cells[i]->setToolTip(QStringLiteral("color"));
    }
    m_custom = new QPushButton(GetLangText(11232), this);
    // The skin's padding and least height made the button taller than its gap, over the row below.
    m_custom->setStyleSheet(QStringLiteral("padding: 0px 4px; min-height: 0px;"));
    m_custom->setGeometry(0, kButtonTop, kClientSize.width(), kButtonGap);
    connect(m_custom, &QPushButton::clicked, this, &CColorBtnDlg::ChooseOwnColour);
}

bool CColorBtnDlg::event(QEvent* e) {
    if (DispatchMsgEvent(this, e)) return true;
    // A popup hides itself when the operator clicks elsewhere; leaving it by activation does too.
    if (e->type() == QEvent::WindowDeactivate && isVisible()) hide();
    return QDialog::event(e);
}

LPARAM CColorBtnDlg::OnMessage(const MsgEvent& msg) {
    if (msg.message() != WM_ICONCELL_CLICKED) return 0;
    const int index = int(msg.wParam()) - kCellIdBase;
    // Identifiers outside the cell range are ignored.
    if (index >= 0 && index < kPaletteCells) Pick(m_cells[index]->GetColor());
    return 0;
}

void CColorBtnDlg::Pick(COLORREF colour) {
    m_last = colour;
    // Hidden before the signal, so directly connected receivers run with the palette already
    // closed.
    hide();
    emit colourPicked(colour);
}

std::optional<QColor> CColorBtnDlg::ChooseColour(const QColor& initial, QWidget* parent) {
    if (Chooser()) return Chooser()(initial, parent);
    const QColor c = AskWithColourDialog(initial, parent);
    // A cancelled dialog returns an invalid colour, which becomes an empty result here. A
    // replacement chooser's answer is passed on unchecked, which is why ChooseOwnColour tests
    // validity again.
    if (c.isValid()) return c;
    return std::nullopt;
}

void CColorBtnDlg::ChooseOwnColour() {
    const std::optional<QColor> chosen = ChooseColour(ColorFromRef(m_last), this);
    if (chosen && chosen->isValid()) Pick(RGBRef(chosen->red(), chosen->green(), chosen->blue()));
}
