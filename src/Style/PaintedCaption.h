#pragma once
// Captions a window paints itself (the headers of the accordion's sections, its row labels):
// fitted to their box by the rule the fitting of controls uses, a smaller font down to the
// smallest allowed, and past that cut at the end with "…", the whole text then shown as the
// box's tool tip.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

class QPainter;
class QWidget;

struct CaptionFit {
    QFont font;
    QString shown;  // the text as drawn: whole, or cut with "…"
    bool cut = false;
};

// How `text` is drawn in a box `width` pixels wide, starting from `font`.
CaptionFit FitCaption(const QFont& font, const QString& text, int width);

// Draws the caption fitted into `box` of `owner` with the Qt alignment flags (one line), and
// gives the box the whole text as its tool tip while it is cut. Returns whether it was cut.
bool DrawCaption(QPainter& painter, QWidget& owner, const QRect& box, int flags, const QFont& font,
                 const QString& text);

// The header of a section of the right-hand accordion: its band, from beside the header
// picture's icon to the section's right edge less a margin, and its font.
QRect SectionHeaderBox(int sectionWidth);
QFont SectionHeaderFont();

// The captions cut since the last call, each once, as "<owner's class> '<text>' cut to '<shown>'"
// (for the audit of a shown window); the call forgets them.
QStringList TakeCutCaptions();
