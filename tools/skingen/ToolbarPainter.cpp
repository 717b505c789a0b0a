/*
 * Draws the tool bar images in code, from the skin table's look and glyph text. PaintToolbarImage
 * picks a painter for the entry, or returns false before anything is drawn, so the caller can
 * still paint the image another way. A button strip is walked frame by frame: the state's box
 * first, then paintGlyph on top with that state's ink. Coordinates start at (0, 0), so the
 * painter's origin must be the image's top left corner. Glyph shapes are fractions of a square
 * box, which lets one description serve every button size.
 */
#include "ToolbarPainter.h"

#include "SkinPainter.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtGui/QPainterPath>

using namespace SkinPalette;

namespace {

// Colours are 0xAARRGGBB; the leading FF makes them opaque.
constexpr QRgb kBarTop = 0xFF2B3440;
constexpr QRgb kBarBottom = 0xFF161B22;
constexpr QRgb kInk = 0xFFD6DEE8;
constexpr QRgb kInkDisabled = 0xFF56606C;

// fromRgba keeps the alpha byte, which the plain QColor(QRgb) constructor would drop.
QColor C(QRgb rgb) { return QColor::fromRgba(rgb); }

// "0 0 1/0 0 2/3 4 5": the window number of each cell, row by row; an empty map is a plain
// n x n grid.
void paintLayoutGlyph(QPainter& p, int columns, const QString& cellMap, const QRectF& box) {
    // Skipping empty parts leaves no rows for an empty map, and that is what selects the plain
    // grid below. simplified() lets a row hold extra spaces without creating empty cells.
    QList<QStringList> rows;
    for (const QString& row : cellMap.split(u'/', Qt::SkipEmptyParts)) rows.append(row.simplified().split(u' '));
    // A missing or unreadable count arrives as 0; at least one column avoids dividing by zero.
    const int n = qMax(1, columns);
    const qreal cw = box.width() / n, ch = box.height() / n;
    // value() returns a default outside the map, so a cell that the map leaves out counts as
    // window 0.
    auto windowOf = [&](int r, int c) { return rows.isEmpty() ? r * n + c : rows.value(r).value(c).toInt(); };
    QMap<int, QRectF> windows;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const QRectF cell(box.left() + c * cw, box.top() + r * ch, cw, ch);
            const int w = windowOf(r, c);
            // A window grows to the bounding rectangle of its cells, so its cells must form a
            // rectangle. With three columns, window 0 of "0 0 1/0 0 2/3 4 5" covers the top left 2
            // x 2 cells; an L-shaped window would be drawn over its neighbours.
            windows[w] = windows.contains(w) ? windows[w].united(cell) : cell;
        }
    // Half a pixel off each side leaves a one pixel step between neighbouring outlines, so they do
    // not fall on the same line.
    for (const QRectF& w : windows) p.drawRect(w.adjusted(0.5, 0.5, -0.5, -0.5));
}

// Uses the caller's pen and brush. The crown's control point lies above the box, but a quadratic
// curve only approaches it: from 35% down, with the control 5% above the top, the crown peaks 15%
// below the top. Closing the path draws the straight rim.
void paintBell(QPainter& p, const QRectF& g) {
    QPainterPath bell;
    bell.moveTo(g.left(), g.bottom() - g.height() * 0.2);
    bell.quadTo(g.left() + g.width() * 0.15, g.top() + g.height() * 0.55, g.left() + g.width() * 0.2, g.top() + g.height() * 0.35);
    bell.quadTo(g.center().x(), g.top() - g.height() * 0.05, g.right() - g.width() * 0.2, g.top() + g.height() * 0.35);
    bell.quadTo(g.right() - g.width() * 0.15, g.top() + g.height() * 0.55, g.right(), g.bottom() - g.height() * 0.2);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawEllipse(QPointF(g.center().x(), g.bottom() - g.height() * 0.05), g.width() * 0.08, g.width() * 0.08);
}

// Expects a square box, since the radius comes from the width alone.
void paintGear(QPainter& p, const QRectF& g) {
    const QPointF c = g.center();
    const qreal r = g.width() / 2;
    for (int i = 0; i < 8; ++i) {
        // Each tooth starts from the saved transform; without the restore, the moves and rotations
        // would add up. Teeth run from the ring at 62% of the radius to the edge of the box.
        p.save();
        p.translate(c);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, -r * 0.62), QPointF(0, -r));
        p.restore();
    }
    p.drawEllipse(c, r * 0.62, r * 0.62);
    p.drawEllipse(c, r * 0.22, r * 0.22);
}

// Draws the glyph named before the first colon, centred in the frame. An unknown name draws
// nothing.
void paintGlyph(QPainter& p, const QString& glyph, const QRectF& frame, const QColor& ink) {
    const qreal side = qMin(frame.width(), frame.height());
    // The glyph takes 56% of the frame's shorter side, up to 26 px: a 32 px frame gives 17.92,
    // while a 48 px frame would give 26.88 and is capped.
    const qreal s = qMin(side * 0.56, 26.0);
    const QRectF g(frame.center().x() - s / 2, frame.center().y() - s / 2, s, s);
    p.save();
    // The pen stays at 1.6 px until s passes 20.8, then grows to 2 px at the 26 px cap. The
    // enclosing save and restore keep pen and brush changes out of the next frame.
    p.setPen(QPen(ink, qMax(1.6, s / 13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Only grids use the later parts: "grid:3:0 0 1/0 0 2/3 4 5" gives the name, the column count
    // and the cell map.
    const QStringList parts = glyph.split(u':');
    const QString name = parts.value(0);
    if (name == QLatin1String("grid")) {
        p.setPen(QPen(ink, parts.value(1).toInt() > 5 ? 1.0 : 1.5));  // fine lines keep dense grids readable
        paintLayoutGlyph(p, parts.value(1).toInt(), parts.value(2), g);
    } else if (name == QLatin1String("bell") || name == QLatin1String("bell_off")) {
        paintBell(p, g);
        if (name == QLatin1String("bell_off")) p.drawLine(g.topLeft(), g.bottomRight());
    } else if (name == QLatin1String("lock")) {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this is the upper half. It ends 0.3 s down, where the two straight legs take over and
        // run to the body at 0.45 s.
        p.drawArc(QRectF(g.left() + s * 0.22, g.top(), s * 0.56, s * 0.6), 0, 180 * 16);
        p.drawLine(QPointF(g.left() + s * 0.22, g.top() + s * 0.3), QPointF(g.left() + s * 0.22, g.top() + s * 0.45));
        p.drawLine(QPointF(g.right() - s * 0.22, g.top() + s * 0.3), QPointF(g.right() - s * 0.22, g.top() + s * 0.45));
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(g.left() + s * 0.1, g.top() + s * 0.45, s * 0.8, s * 0.55), 2, 2);
    } else if (name == QLatin1String("gear") || name == QLatin1String("gear_plus")) {
        // The gear gives up a quarter of the box at the right and bottom to make room for the plus
        // sign.
        paintGear(p, name == QLatin1String("gear") ? g : g.adjusted(0, 0, -s * 0.25, -s * 0.25));
        if (name == QLatin1String("gear_plus")) {
            p.drawLine(QPointF(g.right() - s * 0.12, g.bottom() - s * 0.3), QPointF(g.right() - s * 0.12, g.bottom()));
            p.drawLine(QPointF(g.right() - s * 0.27, g.bottom() - s * 0.15), QPointF(g.right() + s * 0.03, g.bottom() - s * 0.15));
        }
    } else if (name == QLatin1String("playback") || name == QLatin1String("remote")) {
        p.drawRoundedRect(g.adjusted(0, s * 0.1, 0, -s * 0.1), 2, 2);
        p.setBrush(ink);
        const QRectF t = g.adjusted(s * 0.36, s * 0.3, -s * 0.3, -s * 0.3);
        p.drawPolygon(QPolygonF({t.topLeft(), QPointF(t.right(), t.center().y()), t.bottomLeft()}));
        if (name == QLatin1String("remote")) p.drawEllipse(QPointF(g.right(), g.top() + s * 0.1), s * 0.1, s * 0.1);
    } else if (name == QLatin1String("task")) {
        p.drawRoundedRect(g.adjusted(0, s * 0.12, 0, 0), 2, 2);
        p.drawLine(QPointF(g.left(), g.top() + s * 0.34), QPointF(g.right(), g.top() + s * 0.34));
        // The dot has a fixed colour instead of the ink, so it looks the same in every frame,
        // disabled included. It comes last because the outline pen is gone from here on.
        p.setBrush(C(Alarm));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(g.center().x(), g.top() + s * 0.67), s * 0.16, s * 0.16);
    } else if (name == QLatin1String("group")) {
        // Each card is offset by 0.14 s and 0.22 s; the third ends at 0.98 s across and 0.94 s
        // down, still inside the box.
        for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(g.left() + i * s * 0.14, g.top() + i * s * 0.22, s * 0.7, s * 0.5), 2, 2);
    } else if (name == QLatin1String("device")) {
        p.drawRoundedRect(QRectF(g.left(), g.top() + s * 0.1, s, s * 0.35), 2, 2);
        p.drawRoundedRect(QRectF(g.left(), g.top() + s * 0.55, s, s * 0.35), 2, 2);
        p.setBrush(C(Ok));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(g.right() - s * 0.15, g.top() + s * 0.275), s * 0.06, s * 0.06);
        p.drawEllipse(QPointF(g.right() - s * 0.15, g.top() + s * 0.725), s * 0.06, s * 0.06);
    } else if (name == QLatin1String("map")) {
        QPainterPath pin;
        pin.addEllipse(QRectF(g.left() + s * 0.2, g.top(), s * 0.6, s * 0.6));
        p.drawPath(pin);
        // The lines start close to the circle's edge and meet at the bottom, forming the pin's
        // point.
        p.drawLine(QPointF(g.left() + s * 0.27, g.top() + s * 0.48), QPointF(g.center().x(), g.bottom()));
        p.drawLine(QPointF(g.right() - s * 0.27, g.top() + s * 0.48), QPointF(g.center().x(), g.bottom()));
        p.drawEllipse(QPointF(g.center().x(), g.top() + s * 0.3), s * 0.1, s * 0.1);
    } else if (name == QLatin1String("list")) {
        for (int i = 0; i < 4; ++i) p.drawLine(QPointF(g.left(), g.top() + s * (0.15 + i * 0.23)), QPointF(g.right(), g.top() + s * (0.15 + i * 0.23)));
    } else if (name == QLatin1String("wrench")) {
        p.drawLine(g.bottomLeft() + QPointF(s * 0.1, -s * 0.1), g.center());
        // The arc runs from -60 to 210 degrees. The 90 degree gap that remains faces down and
        // left, where the handle comes in.
        p.drawArc(QRectF(g.center().x() - s * 0.1, g.top(), s * 0.55, s * 0.55), -60 * 16, 270 * 16);
    } else if (name == QLatin1String("info")) {
        p.drawEllipse(g);
        p.drawLine(QPointF(g.center().x(), g.top() + s * 0.45), QPointF(g.center().x(), g.bottom() - s * 0.2));
        // The round cap set above turns this point into a dot as wide as the pen.
        p.drawPoint(QPointF(g.center().x(), g.top() + s * 0.27));
    } else if (name == QLatin1String("gauge")) {
        // The box is moved down by 0.1 s, so the half circle ends exactly on the base line drawn
        // below.
        p.drawArc(g.adjusted(0, s * 0.1, 0, s * 0.1), 0, 180 * 16);
        p.drawLine(QPointF(g.center().x(), g.center().y() + s * 0.1), QPointF(g.right() - s * 0.2, g.top() + s * 0.3));
        p.drawLine(QPointF(g.left(), g.center().y() + s * 0.1), QPointF(g.right(), g.center().y() + s * 0.1));
    } else if (name == QLatin1String("fullscreen")) {
        const qreal k = s * 0.32;
        p.drawPolyline(QPolygonF({g.topLeft() + QPointF(0, k), g.topLeft(), g.topLeft() + QPointF(k, 0)}));
        p.drawPolyline(QPolygonF({g.topRight() + QPointF(-k, 0), g.topRight(), g.topRight() + QPointF(0, k)}));
        p.drawPolyline(QPolygonF({g.bottomLeft() + QPointF(0, -k), g.bottomLeft(), g.bottomLeft() + QPointF(k, 0)}));
        p.drawPolyline(QPolygonF({g.bottomRight() + QPointF(-k, 0), g.bottomRight(), g.bottomRight() + QPointF(0, -k)}));
    } else if (name == QLatin1String("mode")) {
        p.drawEllipse(g.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05));
        p.drawLine(g.center(), QPointF(g.center().x(), g.top() + s * 0.2));
        p.drawLine(g.center(), QPointF(g.right() - s * 0.25, g.center().y()));
    } else if (name == QLatin1String("pause")) {
        p.setBrush(ink);
        p.drawRect(QRectF(g.left() + s * 0.2, g.top() + s * 0.1, s * 0.18, s * 0.8));
        p.drawRect(QRectF(g.right() - s * 0.38, g.top() + s * 0.1, s * 0.18, s * 0.8));
    } else if (name == QLatin1String("play")) {
        p.setBrush(ink);
        const QRectF t = g.adjusted(s * 0.2, s * 0.1, -s * 0.1, -s * 0.1);
        p.drawPolygon(QPolygonF({t.topLeft(), QPointF(t.right(), t.center().y()), t.bottomLeft()}));
    } else if (name == QLatin1String("stop") || name == QLatin1String("stop_all")) {
        p.setBrush(ink);
        if (name == QLatin1String("stop")) {
            p.drawRect(g.adjusted(s * 0.2, s * 0.2, -s * 0.2, -s * 0.2));
        } else {
            p.drawRect(QRectF(g.left(), g.top() + s * 0.3, s * 0.42, s * 0.42));
            p.drawRect(QRectF(g.right() - s * 0.42, g.top() + s * 0.3, s * 0.42, s * 0.42));
        }
    } else if (name == QLatin1String("step")) {
        p.setBrush(ink);
        const QRectF t = g.adjusted(s * 0.1, s * 0.15, -s * 0.35, -s * 0.15);
        p.drawPolygon(QPolygonF({t.topLeft(), QPointF(t.right(), t.center().y()), t.bottomLeft()}));
        p.drawRect(QRectF(g.right() - s * 0.25, g.top() + s * 0.15, s * 0.14, s * 0.7));
    } else if (name == QLatin1String("sound")) {
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(g.left(), g.top() + s * 0.35), QPointF(g.left() + s * 0.25, g.top() + s * 0.35),
                                 QPointF(g.left() + s * 0.55, g.top() + s * 0.1), QPointF(g.left() + s * 0.55, g.bottom() - s * 0.1),
                                 QPointF(g.left() + s * 0.25, g.bottom() - s * 0.35), QPointF(g.left(), g.bottom() - s * 0.35)}));
        p.setBrush(Qt::NoBrush);
        p.drawArc(g.adjusted(s * 0.35, s * 0.2, -s * 0.05, -s * 0.2), -45 * 16, 90 * 16);
    } else if (name == QLatin1String("fold_left") || name == QLatin1String("fold_down")) {
        const bool left = name == QLatin1String("fold_left");
        const QPointF c = g.center();
        const qreal a = s * 0.3;
        if (left) p.drawPolyline(QPolygonF({c + QPointF(a * 0.5, -a), c + QPointF(-a * 0.5, 0), c + QPointF(a * 0.5, a)}));
        else p.drawPolyline(QPolygonF({c + QPointF(-a, -a * 0.5), c + QPointF(0, a * 0.5), c + QPointF(a, -a * 0.5)}));
    } else if (name == QLatin1String("quality")) {
        p.drawRoundedRect(g.adjusted(0, s * 0.15, 0, -s * 0.15), 2, 2);
        // The text takes its colour from the pen but its size from the painter's current font, so
        // it does not scale with s.
        p.drawText(g, Qt::AlignCenter, QStringLiteral("HD"));
    }
    p.restore();
}

// Four frames: normal (glyph only, on the bar), hover (light box), pressed or checked (accent
// box), disabled (dim glyph).
void paintToolButtonStrip(QPainter& p, const SkinImage& img, const QString& glyph) {
    // Whole pixels per frame: a 130 px strip of 4 frames gets 32 px each and leaves the last 2
    // columns unpainted. With zero frames the loop draws nothing.
    const int fw = img.width / qMax(1, img.frames);
    for (int f = 0; f < img.frames; ++f) {
        const QRectF frame(f * fw, 0, fw, img.height);
        const QRectF box = frame.adjusted(1.5, 1.5, -1.5, -1.5);
        p.setPen(Qt::NoPen);
        // White at alpha 46 of 255, about 18%, so what lies beneath shows through. Frames 0 and 3
        // get no box.
        if (f == 1) p.setBrush(QColor(255, 255, 255, 46));
        if (f == 2) p.setBrush(C(Accent));
        if (f == 1 || f == 2) p.drawRoundedRect(box, 4, 4);
        paintGlyph(p, glyph, frame, C(f == 3 ? kInkDisabled : f == 0 ? kInk : 0xFFFFFFFF));
    }
}

// The edge lines go on after the gradient, or it would cover them: a lighter row at the top, a
// darker one at the bottom.
void paintBarBackground(QPainter& p, const SkinImage& img) {
    QLinearGradient g(0, 0, 0, img.height);
    g.setColorAt(0, C(kBarTop));
    g.setColorAt(1, C(kBarBottom));
    p.fillRect(QRect(0, 0, img.width, img.height), g);
    p.fillRect(QRect(0, 0, img.width, 1), C(0xFF3C4756));
    p.fillRect(QRect(0, img.height - 1, img.width, 1), C(0xFF0B0E12));
}

// Flat fill first, then a dark one pixel line down the left edge.
void paintAccordionBackground(QPainter& p, const SkinImage& img) {
    p.fillRect(QRect(0, 0, img.width, img.height), C(0xFF1F2630));
    p.fillRect(QRect(0, 0, 1, img.height), C(0xFF0B0E12));
}

}  // namespace

// Look and glyph must both match. A true result tells the caller that the image is finished.
bool PaintToolbarImage(QPainter& p, const SkinImage& image) {
    const QString glyph = QString::fromLatin1(image.glyph);
    if (image.look == SkinLook::ButtonStrip && glyph.startsWith(QLatin1String("tool:"))) {
        // mid(5) removes "tool:", so "tool:grid:3" reaches paintGlyph as "grid:3".
        paintToolButtonStrip(p, image, glyph.mid(5));
        return true;
    }
    if (image.look == SkinLook::PanelBackground && glyph == QLatin1String("bar")) {
        paintBarBackground(p, image);
        return true;
    }
    if (image.look == SkinLook::PanelBackground && glyph == QLatin1String("accordion")) {
        paintAccordionBackground(p, image);
        return true;
    }
    return false;
}
