#pragma once
// Audits of what an operator can read in a shown window: whether each text stands out from the
// pixels painted behind it, and whether each text fits the widget that shows it.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QRgb>

class QWidget;

// Relative luminance of an sRGB colour (0 black .. 1 white), as the accessibility guidelines
// define it.
double RelativeLuminance(QRgb colour);

// The contrast ratio of two colours, 1 (equal) .. 21 (black on white); symmetric.
double ContrastRatio(QRgb a, QRgb b);

// The common floor for body text.
constexpr double kReadableContrast = 4.5;

// Renders the window and, for every visible and enabled label, check box, radio button and
// group-box title under it with a text, compares the pixels with and without that text: the ink is the drawn
// colour that differs most from the pixels under it, and the contrast is that ink against the
// darkest-to-lightest spread of the pixels it covers (its 10th percentile). Lists
// "<class> '<text>': contrast <ratio>" for each text below minimum (1.0 when nothing is drawn).
QStringList TextsBelowContrast(QWidget* window, double minimum = kReadableContrast);

// Lists "<class> '<text>' needs <w>x<h>, has <w>x<h>" for every visible label, button, check box,
// radio button, group-box title and list header section under the window whose text does not
// fit its widget (a word-wrapped label fits when its wrapped text fits its height), and
// "... runs into <class>" for a text that fits but runs under or over a neighbouring control.
QStringList TextsThatDoNotFit(QWidget* window);

// Lists what the drop-downs and lists under the window show cut: "<class> entry '<text>' needs <w>,
// has <w>" for a drop-down entry wider than its closed box (any entry may be the chosen one),
// "<class> value '<text>' needs <w>, has <w>" for a field whose value is wider than the field,
// "<class> row '<text>' needs <w>, has <w>" for a list or tree row drawn shorter than its text
// that shows no tool tip with the whole text when the pointer rests on it, and "<class> scrolled
// sideways" for a list that hides the start of its columns.
QStringList EntriesAndRowsThatDoNotFit(QWidget* window);

// Lists "<class> '<caption>' touches its frame" for every framed label (a group's box) whose caption
// comes closer than 2 pixels to the box's side lines or touches its top line.
QStringList CaptionsTouchingTheirFrame(QWidget* window);
