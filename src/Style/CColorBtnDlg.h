#pragma once
// The colour palette: a borderless popup of 7 x 7 colour cells with a button for a colour of
// one's own. A picked colour is reported by colourPicked() and the palette hides; it also hides
// as soon as it loses activation (a click elsewhere).
#include "Style/ColorRef.h"
#include "platform/Messages.h"

#include <QtWidgets/QDialog>
#include <array>
#include <functional>
#include <optional>

class CMapPinStatic;
class QPushButton;

constexpr int kColorBtnDlgTemplate = 250;
constexpr int kCustomColourButton = 1268;
constexpr int kPaletteCells = 49;

// The cell rectangles of a client area: 7 columns and 7 rows, with a 20-pixel gap above rows
// 5 and 6 where the button sits, each cell shrunk by 1 pixel.
std::array<QRect, kPaletteCells> PaletteCellRects(QSize client);
// The 49 colours of the cells, row by row.
const std::array<COLORREF, kPaletteCells>& PaletteColours();

class CColorBtnDlg : public QDialog, public MessageTarget {
    Q_OBJECT
public:
    // Asks the operator for a colour of their own; empty when cancelled. Tests replace it.
    using ColourChooser = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;
    static void SetColourChooser(ColourChooser chooser);
    // Asks through the chooser (the system colour dialog unless a test replaced it).
    static std::optional<QColor> ChooseColour(const QColor& initial, QWidget* parent);

    explicit CColorBtnDlg(QWidget* parent = nullptr);

    CMapPinStatic* Cell(int index) const { return m_cells[index]; }
    QPushButton* CustomButton() const { return m_custom; }
    LPARAM OnMessage(const MsgEvent& msg) override;

signals:
    void colourPicked(COLORREF colour);

protected:
    bool event(QEvent* e) override;

private:
    void Pick(COLORREF colour);
    void ChooseOwnColour();

    std::array<CMapPinStatic*, kPaletteCells> m_cells{};
    QPushButton* m_custom;
    COLORREF m_last = RGBRef(255, 0, 0);
};
