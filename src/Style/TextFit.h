#pragma once
// Texts of every language in controls placed for the shortest one. Once a window's texts are set,
// FitTextsToWidgets gives each label, button and check box that cannot show its text the room it
// needs, in this order of preference: free room beside it (up to the next control or the window's
// edge), a second line below it for a label, then a smaller font, never below 9 pixels or three
// quarters of its own size.
#include <QtCore/QRect>
#include <utility>
#include <vector>

class QApplication;
class QComboBox;
class QFont;
class QLabel;
class QString;
class QWidget;

// How far a control at `place` may grow to the right without touching a sibling that shares any of
// its rows, a frame drawn around it (a sibling that holds its place: its line), or the parent's
// right edge (`parentWidth`); a gap of `gap` pixels is kept. Never less than its own right edge.
int RoomToTheRight(const QRect& place, const std::vector<QRect>& siblings, int parentWidth, int gap = 4);

// The same downwards: the lowest bottom edge it may take without touching a sibling that shares
// any of its columns, a frame around it, or the parent's bottom edge.
int RoomBelow(const QRect& place, const std::vector<QRect>& siblings, int parentHeight, int gap = 2);

// The smallest pixel size a text may shrink to from `pixelSize`.
int SmallestFittingPixelSize(int pixelSize);

// A push button's own style sheet with its side padding narrowed to 2 pixels and its other rules
// kept (such as a least height that keeps it off the row below).
QString WithNarrowSidePadding(const QString& styleSheet);

// For texts a window paints itself: the font at the largest size, from its own down to the
// smallest allowed, at which the text fits the width on one line (the smallest when none does).
QFont FontFittingWidth(const QFont& font, const QString& text, int width);

// Writes a drop-down's entries in `ownFont`, or smaller down to the least allowed, so the longest
// entry shows whole in the closed box at its present width; `indent` is the room a picture drawn
// before the text takes.
void FitComboEntries(QComboBox& combo, const QFont& ownFont, int indent = 0);

// Rows of a label and its field placed for short labels: when a label's text is wider than its
// place, every row's label widens to the widest text and each field gives up that width from its
// left side, keeping its right edge and at least half of its width; a label never runs under its
// field (what does not fit then is fitted as any text).
void WidenLabelColumn(const std::vector<std::pair<QLabel*, QWidget*>>& rows, int gap = 4);

// Where the ink of a text drawn into area with the Qt text flags lands: its laid-out line boxes,
// narrowed in height to the glyphs themselves (a line box is taller than its letters).
QRect TextInkRect(const QFont& font, const QRect& area, int flags, const QString& text);

// The part of a control a text drawn into area with the Qt text flags must have to itself to read
// whole. Across, its ink, allowing a pixel either side for rounding. Down, its ink likewise while
// it stays on one line; a text on more lines needs its whole laid-out line boxes, since the ink a
// lower line's descenders paint (antialiased) reaches below the glyphs' tight boxes.
QRect TextRoomRect(const QFont& font, const QRect& area, int flags, const QString& text);

// Fits every visible text control under the window; controls in a layout are only allowed to
// wrap. Run it after the window's texts and places are set (and again after they change). Each
// run starts from every control's own font, place and style (as its window last set them), so a
// second run on an unchanged window changes nothing.
void FitTextsToWidgets(QWidget* window);

// Fits the texts of every window the application shows, once it has shown (and set up) itself.
void FitTextsOfEveryShownWindow(QApplication& app);
// Ends that (tests that looked at the skin).
void StopFittingTexts(QApplication& app);
