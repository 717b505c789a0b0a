/*
 * Paints one skin image from its description and returns it as a QImage. PaintSkinImage picks the
 * pixel format, clears the image and offers it to PaintToolbarImage; when that declines, the
 * image's look selects one painter. The glyph text is the painter's parameter, and its meaning
 * changes with the look: a band height, a keyword, a colour or a list split by semicolons.
 * Painters share the one QPainter and set its pen and brush as they go, while paintGlyph and
 * paintTreeIcon save and restore it because other painters call them. Where an image has a colour
 * key, the strip painters fill with it first and draw on top.
 */
#include "SkinPainter.h"
#include "ToolbarPainter.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>
#include <QtCore/QStringList>

using namespace SkinPalette;

namespace {

// Keeps the alpha byte, so a constant passed here needs 0xFF on top: 0xFF3A4656 is opaque, while
// 0x003A4656 would paint nothing visible.
QColor C(QRgb rgb) { return QColor::fromRgba(rgb); }

// A window that draws its own caption: the band, the accent line under it and a frame, no card.
void paintCaptionedBackground(QPainter& p, const SkinImage& img, int band) {
    const QRect r(0, 0, img.width, img.height);
    // The body goes first because the band, the accent line and the frame are all painted over it.
    p.fillRect(r, C(Body));
    p.fillRect(QRect(0, 0, img.width, band), C(AccentDark));
    // Covers the two rows just below the band: with a band of 30 these are rows 30 and 31.
    p.fillRect(QRect(0, band, img.width, 2), C(Accent));
    // Whole pixels, so the one-pixel frame stays crisp whatever the painter's antialiasing.
    p.fillRect(QRect(0, 0, 1, img.height), C(AccentDark));
    // The frame has sides and a bottom but no top of its own; the band already has the frame's
    // colour there.
    p.fillRect(QRect(img.width - 1, 0, 1, img.height), C(AccentDark));
    p.fillRect(QRect(0, img.height - 1, img.width, 1), C(AccentDark));
}

// The glyph chooses the layout: "caption:N" hands over to the captioned window with a band of N
// pixels, "lock" gives the lock screen, and other text is read as the band height in pixels.
void paintDialogBackground(QPainter& p, const SkinImage& img) {
    const QString glyph = QString::fromLatin1(img.glyph);
    // The prefix "caption:" is 8 characters long, so "caption:30" gives 30. This test has to come
    // before the plain number is read, because toInt() yields 0 for text with a prefix.
    if (glyph.startsWith(QLatin1String("caption:"))) return paintCaptionedBackground(p, img, glyph.mid(8).toInt());
    const QRect r(0, 0, img.width, img.height);
    p.fillRect(r, C(Body));
    const bool lockLook = QString::fromLatin1(img.glyph) == QLatin1String("lock");
    // The lock screen has a fixed band of 64 pixels, tall enough for the padlock, which ends at
    // row 46. Text that is not a number gives a band of 0.
    const int band = lockLook ? 64 : QString::fromLatin1(img.glyph).toInt();
    p.fillRect(QRect(0, 0, img.width, band), C(lockLook ? 0xFF3A4656 : AccentDark));
    p.fillRect(QRect(0, band, img.width, 3), C(Accent));
    // A quiet card behind the form fields.
    p.setPen(QPen(C(Border), 1));
    p.setBrush(Qt::white);
    // The half-pixel offsets put the one-pixel border on pixel centres, so antialiasing does not
    // smear its straight sides. For a 400 x 300 image with a band of 48, the card runs from (24.5,
    // 70.5) to (375.5, 277.5).
    p.drawRoundedRect(QRectF(24.5, band + 22.5, img.width - 49, img.height - band - 45), 6, 6);
    if (lockLook) {
        // Padlock mark in the band: the screen is locked.
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(Qt::NoBrush);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this is the upper half of the ellipse: the shackle. Its ends lie at y = 23, where the
        // three-pixel pen meets the body that starts at 24.
        p.drawArc(QRectF(img.width - 62, 12, 20, 22), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(img.width - 66, 24, 28, 22), 3, 3);
    }
}

// The idle picture of a preview window (a dim camera on dark grey) and its title strip.
bool paintPreviewBackground(QPainter& p, const SkinImage& img) {
    // Only "strip" and "video" are handled here. Any other glyph returns false before anything is
    // painted, so paintPanelBackground can go on with its own looks.
    const QString glyph = QString::fromLatin1(img.glyph);
    const QRect r(0, 0, img.width, img.height);
    if (glyph == QLatin1String("strip")) {
        QLinearGradient g(0, 0, 0, img.height);
        g.setColorAt(0, C(0xFF4A5563));
        g.setColorAt(1, C(0xFF2B323B));
        p.fillRect(r, g);
        p.fillRect(QRect(0, img.height - 1, img.width, 1), C(0xFF1B1F24));
        return true;
    }
    if (glyph != QLatin1String("video")) return false;
    p.fillRect(r, C(0xFF262A2F));
    // The camera is scaled by the shorter side, so it fits both wide and tall windows: 320 x 240
    // gives s = 72.
    const qreal s = qMin(img.width, img.height) * 0.3;
    const QPointF c = r.center();
    p.setPen(Qt::NoPen);
    p.setBrush(C(0xFF3A4048));
    // The body runs from 0.7 s left of the centre to 0.3 s right of it, and the lens hood from
    // 0.35 s to 0.7 s. That leaves a narrow gap between them and keeps the whole mark centred.
    p.drawRoundedRect(QRectF(c.x() - s * 0.7, c.y() - s * 0.35, s * 1.0, s * 0.7), 4, 4);
    p.drawPolygon(QPolygonF({QPointF(c.x() + s * 0.35, c.y() - s * 0.1), QPointF(c.x() + s * 0.7, c.y() - s * 0.3),
                             QPointF(c.x() + s * 0.7, c.y() + s * 0.3), QPointF(c.x() + s * 0.35, c.y() + s * 0.1)}));
    return true;
}

// The preview looks are tried first, then "dark"; any other glyph ends in the plain bordered
// panel.
void paintPanelBackground(QPainter& p, const SkinImage& img) {
    if (paintPreviewBackground(p, img)) return;
    if (QString::fromLatin1(img.glyph) == QLatin1String("dark")) {
        // A panel of the right-hand accordion: its labels are white, so its ground is the
        // sections' dark body.
        p.fillRect(QRect(0, 0, img.width, img.height), C(0xFF1F2630));
        return;
    }
    p.fillRect(QRect(0, 0, img.width, img.height), C(Body));
    p.setPen(QPen(C(Border), 1));
    // The pen adds its own width to the outline, so the rectangle is one pixel smaller than the
    // image to keep the right and bottom lines inside.
    p.drawRect(QRect(0, 0, img.width - 1, img.height - 1));
}

// Draws the named mark in the middle of box. The painter's state is saved around it, since the
// branches change pen and brush and the arrow also moves the coordinate system. Some marks do not
// follow the given colour: "record" uses Alarm and "hue" its own three colours.
void paintGlyph(QPainter& p, const QString& glyph, const QRectF& box, const QColor& colour) {
    p.save();
    // The line grows with the box but never gets thinner than 1.5: a box 30 wide gets 3, and one
    // 15 wide or less gets 1.5.
    p.setPen(QPen(colour, qMax(1.5, box.width() / 10), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Cuts 30% off each side, so the mark keeps the middle 40%: a box 30 wide leaves 12.
    const QRectF g = box.adjusted(box.width() * 0.3, box.height() * 0.3, -box.width() * 0.3, -box.height() * 0.3);
    if (glyph == QLatin1String("close")) {
        p.drawLine(g.topLeft(), g.bottomRight());
        p.drawLine(g.topRight(), g.bottomLeft());
    } else if (glyph == QLatin1String("play")) {
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({g.topLeft(), QPointF(g.right(), g.center().y()), g.bottomLeft()}));
    } else if (glyph == QLatin1String("stop")) {
        p.setBrush(colour);
        p.drawRect(g);
    } else if (glyph == QLatin1String("record")) {
        // The record dot keeps this colour in each button state, the disabled one included; only
        // the button's fill shows the state.
        p.setBrush(C(Alarm));
        p.setPen(Qt::NoPen);
        p.drawEllipse(g);
    } else if (glyph == QLatin1String("capture")) {
        const QRectF body = box.adjusted(box.width() * 0.2, box.height() * 0.35, -box.width() * 0.2, -box.height() * 0.25);
        p.drawRoundedRect(body, 1, 1);
        p.drawEllipse(body.center(), body.height() * 0.28, body.height() * 0.28);
    } else if (glyph == QLatin1String("sound")) {
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(g.left(), g.center().y() - g.height() * 0.2),
                                 QPointF(g.center().x(), g.top()), QPointF(g.center().x(), g.bottom()),
                                 QPointF(g.left(), g.center().y() + g.height() * 0.2)}));
        p.setBrush(Qt::NoBrush);
        // Covers the 100 degrees from -50 to +50, which is the right-hand side of the ellipse: a
        // sound wave leaving the loudspeaker.
        p.drawArc(QRectF(g.center().x() - g.width() * 0.3, g.top(), g.width() * 0.8, g.height()), -50 * 16, 100 * 16);
    } else if (glyph == QLatin1String("zoom_in") || glyph == QLatin1String("zoom_out")) {
        const QRectF lens(g.left(), g.top(), g.width() * 0.75, g.height() * 0.75);
        p.drawEllipse(lens);
        // The corner of the lens's box lies outside the circle, so the handle starts one unit
        // inside that corner. With g 12 wide the lens is 9 wide, its rim crosses the diagonal near
        // 7.7 and the handle starts at 8.
        p.drawLine(lens.bottomRight() - QPointF(1, 1), g.bottomRight() + QPointF(1, 1));
        p.drawLine(QPointF(lens.left() + 2, lens.center().y()), QPointF(lens.right() - 2, lens.center().y()));
        if (glyph == QLatin1String("zoom_in"))
            p.drawLine(QPointF(lens.center().x(), lens.top() + 2), QPointF(lens.center().x(), lens.bottom() - 2));
    } else if (glyph == QLatin1String("talk")) {
        p.drawRoundedRect(QRectF(g.center().x() - g.width() * 0.2, g.top(), g.width() * 0.4, g.height() * 0.6), 2, 2);
        p.drawLine(QPointF(g.center().x(), g.height() * 0.6 + g.top()), QPointF(g.center().x(), g.bottom()));
    } else if (glyph.startsWith(QLatin1String("arrow:"))) {
        // An arrow pointing at the angle (degrees, 0 right, counter-clockwise): a head with a
        // right-angled tip on a short shaft, so its tip stands out as the point farthest from
        // the centre at any angle (a near-equilateral triangle turned 45 degrees reads as
        // pointing anywhere).
        p.translate(g.center());
        // The number follows the 6 characters of "arrow:". QPainter turns clockwise for positive
        // angles, so the sign is flipped: "arrow:90" turns by -90 and the tip points up. Moving to
        // the centre first makes the turn happen about the mark's middle.
        p.rotate(-glyph.mid(6).toDouble());
        // Measured from the centre, so the tip reaches well outside g. It still stays in the box:
        // 0.95 of 40% is 38% of the side, and the box's edge is at 50%.
        const qreal r = qMin(g.width(), g.height()) * 0.95;
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // The tip is at distance r from the centre, the corners of the head at 0.8 r and the
        // shaft's end corners at about 0.67 r. Changing these proportions must keep the tip the
        // farthest point.
        p.drawPolygon(QPolygonF({QPointF(r, 0), QPointF(0, -r * 0.8), QPointF(0, -r * 0.3), QPointF(-r * 0.6, -r * 0.3),
                                 QPointF(-r * 0.6, r * 0.3), QPointF(0, r * 0.3), QPointF(0, r * 0.8)}));
    } else if (glyph == QLatin1String("print")) {
        // Uses a wider box than g. The brush is off, so the upper sheet, the body and the lower
        // sheet are outlines, and the lower sheet's lines show across the body.
        const QRectF wide = box.adjusted(box.width() * 0.15, box.height() * 0.2, -box.width() * 0.15, -box.height() * 0.2);
        p.drawRect(QRectF(wide.left() + wide.width() * 0.2, wide.top(), wide.width() * 0.6, wide.height() * 0.35));
        p.drawRoundedRect(QRectF(wide.left(), wide.top() + wide.height() * 0.35, wide.width(), wide.height() * 0.45), 1, 1);
        p.drawRect(QRectF(wide.left() + wide.width() * 0.2, wide.top() + wide.height() * 0.65, wide.width() * 0.6,
                          wide.height() * 0.35));
    } else if (glyph == QLatin1String("plus") || glyph == QLatin1String("minus")) {
        p.drawLine(QPointF(g.left(), g.center().y()), QPointF(g.right(), g.center().y()));
        if (glyph == QLatin1String("plus")) p.drawLine(QPointF(g.center().x(), g.top()), QPointF(g.center().x(), g.bottom()));
    } else if (glyph == QLatin1String("sun")) {
        p.setBrush(colour);
        p.drawEllipse(g.center(), g.width() * 0.3, g.width() * 0.3);
        for (int a = 0; a < 360; a += 45) {
            // A ray is a line from the centre of which only the outer 40% is drawn, which leaves a
            // gap to the disc. With g 12 wide the disc's radius is 3.6 and the rays run from 5.4
            // to 9.
            const QLineF ray = QLineF::fromPolar(g.width() * 0.75, a).translated(g.center());
            p.drawLine(QLineF(ray.pointAt(0.6), ray.p2()));
        }
    } else if (glyph == QLatin1String("contrast")) {
        p.drawEllipse(g);
        p.setBrush(colour);
        // Starts at twelve o'clock and runs counter-clockwise for 180 degrees, so the left half is
        // filled.
        p.drawPie(g, 90 * 16, 180 * 16);
    } else if (glyph == QLatin1String("drop")) {
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(g.center().x(), g.top()), QPointF(g.right(), g.center().y() + g.height() * 0.15),
                                 QPointF(g.left(), g.center().y() + g.height() * 0.15)}));
        // The ellipse is as wide as the triangle's base and its centre lies just below that base,
        // which hides the seam; its lowest point is g's bottom, 0.2 + 0.3 = 0.5 of the height
        // below the centre.
        p.drawEllipse(QPointF(g.center().x(), g.center().y() + g.height() * 0.2), g.width() / 2, g.height() * 0.3);
    } else if (glyph == QLatin1String("hue")) {
        const QColor ring[3] = {QColor(230, 60, 60), QColor(60, 190, 80), QColor(60, 110, 230)};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(ring[i]);
            // Three sectors of 120 degrees fill the circle, counter-clockwise from three o'clock:
            // red, green, blue. The circle is two units larger than g on each side.
            p.drawPie(g.adjusted(-2, -2, 2, 2), i * 120 * 16, 120 * 16);
        }
    } else if (!glyph.isEmpty()) {
        // A name not known above shows as a plain ring, so a misspelt glyph is visible; an empty
        // glyph leaves the button without a mark.
        p.drawEllipse(g);
    }
    p.restore();
}

void paintButtonStrip(QPainter& p, const SkinImage& img) {
    // qMax keeps the division valid for a frame count of 0, when the loop below then paints
    // nothing. The division rounds down, so the width should be a multiple of the frame count or
    // columns at the right stay blank.
    const int fw = img.width / qMax(1, img.frames);
    // normal, hover, pressed/checked, disabled
    const QRgb fills[4] = {AccentDark, Accent, 0xFF083A66, 0xFFB8C2CC};
    const QRgb inks[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFEEF1F4};
    for (int f = 0; f < img.frames; ++f) {
        // Half a pixel is left free on each side of a frame, so neighbouring buttons do not touch:
        // with frames 32 wide, frame 1 spans 32.5 to 63.5.
        const QRectF r(f * fw + 0.5, 0.5, fw - 1, img.height - 1);
        p.setPen(Qt::NoPen);
        // The frame's index is its state, and past four the states repeat: frame 4 looks like
        // frame 0.
        p.setBrush(C(fills[f % 4]));
        p.drawRoundedRect(r, 3, 3);
        paintGlyph(p, QString::fromLatin1(img.glyph), r, C(inks[f % 4]));
    }
}

void paintMenuGutter(QPainter& p, const SkinImage& img) {
    p.fillRect(QRect(0, 0, img.width, img.height), C(AccentDark));
    p.fillRect(QRect(img.width - 1, 0, 1, img.height), C(0xFF3FA3E8));
}

void paintMenuCheck(QPainter& p, const SkinImage& img) {
    p.fillRect(QRect(0, 0, img.width, img.height), C(AccentDark));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal w = img.width, h = img.height;
    // The points are fractions of the image, so the tick scales with it: in 20 x 20 it goes from
    // (4, 11) down to (8.4, 15.6) and up to (16.4, 5).
    p.drawPolyline(QPolygonF({QPointF(w * 0.2, h * 0.55), QPointF(w * 0.42, h * 0.78), QPointF(w * 0.82, h * 0.25)}));
}

void paintCheckTick(QPainter& p, const SkinImage& img) {
    // Here the glyph is the tick's colour, as text that QColor can parse. No background is
    // painted, so the tick lies on the cleared image.
    p.setPen(QPen(QColor(QString::fromLatin1(img.glyph)), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal w = img.width, h = img.height;
    p.drawPolyline(QPolygonF({QPointF(w * 0.18, h * 0.52), QPointF(w * 0.42, h * 0.76), QPointF(w * 0.84, h * 0.24)}));
}

// One tree icon in a size x size cell; the cell's background stays the colour key.
void paintTreeIcon(QPainter& p, const QString& name, const QRectF& cell) {
    // Nearly all offsets below are fractions of the cell's width, the vertical ones too, so the
    // cells are meant to be square. A cell of 20 leaves 16 for the icon.
    const qreal s = cell.width();
    const QRectF in = cell.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1);
    p.save();
    p.setPen(Qt::NoPen);
    // The body takes 72% of the icon's width and the hood starts exactly at that edge and widens
    // to the right, so the two read as one shape.
    auto camera = [&](QRgb body, QRgb lens) {
        p.setBrush(C(body));
        p.drawRoundedRect(QRectF(in.left(), in.top() + s * 0.2, in.width() * 0.72, in.height() * 0.55), 2, 2);
        p.drawPolygon(QPolygonF({QPointF(in.left() + in.width() * 0.72, in.top() + s * 0.38),
                                 QPointF(in.right(), in.top() + s * 0.24),
                                 QPointF(in.right(), in.top() + s * 0.68),
                                 QPointF(in.left() + in.width() * 0.72, in.top() + s * 0.54)}));
        p.setBrush(C(lens));
        p.drawEllipse(QPointF(in.left() + in.width() * 0.36, in.top() + s * 0.47), s * 0.13, s * 0.13);
    };
    // A state mark in the cell's lower right corner: in a cell of 20 its centre is at (16, 16) and
    // its radius 3.6. The white rim sets it off from the icon beneath, so it must be drawn after
    // the icon. The pen is switched off again because the other shapes are drawn without one.
    auto dot = [&](QRgb colour) {
        p.setBrush(C(colour));
        p.setPen(QPen(Qt::white, 1));
        p.drawEllipse(QPointF(cell.right() - s * 0.2, cell.bottom() - s * 0.2), s * 0.18, s * 0.18);
        p.setPen(Qt::NoPen);
    };
    if (name.startsWith(QLatin1String("expand_"))) {
        // A tree's expand button: a framed box with a plus (closed) or a minus (open).
        const QRectF box = cell.adjusted(0, 0, -1, -1);
        p.setPen(QPen(C(Muted), 1));
        p.setBrush(Qt::white);
        p.drawRect(box);
        p.setPen(QPen(C(AccentDark), 1));
        const QPointF c = box.center();
        p.drawLine(QPointF(box.left() + 2, c.y()), QPointF(box.right() - 2, c.y()));
        if (name == QLatin1String("expand_closed")) p.drawLine(QPointF(c.x(), box.top() + 2), QPointF(c.x(), box.bottom() - 2));
    } else if (name == QLatin1String("folder")) {
        p.setBrush(C(Warn));
        p.drawRoundedRect(QRectF(in.left(), in.top() + s * 0.1, in.width() * 0.45, s * 0.2), 1, 1);
        p.drawRoundedRect(QRectF(in.left(), in.top() + s * 0.22, in.width(), in.height() * 0.68), 2, 2);
    } else if (name == QLatin1String("area") || name == QLatin1String("root") || name.startsWith(QLatin1String("group"))) {
        // Names beginning with "group" get the Ok colour; "area" and "root" look the same as
        // "folder".
        p.setBrush(C(name.startsWith(QLatin1String("group")) ? Ok : Warn));
        p.drawRoundedRect(QRectF(in.left(), in.top() + s * 0.1, in.width() * 0.45, s * 0.2), 1, 1);
        p.drawRoundedRect(QRectF(in.left(), in.top() + s * 0.22, in.width(), in.height() * 0.68), 2, 2);
        // A tour group on the grid carries a play mark; the chosen one in a list a blue dot.
        if (name == QLatin1String("group_shown")) {
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF({QPointF(in.left() + s * 0.3, in.top() + s * 0.35),
                                     QPointF(in.left() + s * 0.3, in.top() + s * 0.75),
                                     QPointF(in.left() + s * 0.65, in.top() + s * 0.55)}));
        }
        if (name == QLatin1String("group_selected")) dot(Accent);
    } else if (name == QLatin1String("device")) {
        p.setBrush(C(AccentDark));
        p.drawRoundedRect(QRectF(in.left(), in.top() + s * 0.25, in.width(), in.height() * 0.5), 2, 2);
        p.setBrush(C(Ok));
        p.drawEllipse(QPointF(in.right() - s * 0.14, in.center().y()), s * 0.07, s * 0.07);
    } else if (name.startsWith(QLatin1String("camera"))) {
        // Only the exact name "camera_off" is greyed; any other name with this prefix gets the
        // normal colour. The channels below work the same way.
        camera(name == QLatin1String("camera_off") ? Muted : AccentDark, 0xFFFFFFFF);
    } else if (name.startsWith(QLatin1String("channel"))) {
        camera(name == QLatin1String("channel_off") ? Muted : Accent, 0xFFFFFFFF);
        if (name == QLatin1String("channel_live")) dot(Ok);
        if (name == QLatin1String("channel_rec")) dot(Alarm);
        if (name == QLatin1String("channel_wait")) dot(Warn);
    } else if (name == QLatin1String("alarm")) {
        p.setBrush(C(Alarm));
        p.drawPolygon(QPolygonF({QPointF(in.center().x(), in.top()), in.bottomRight(), in.bottomLeft()}));
    } else if (name == QLatin1String("operations")) {
        // Three list lines: the section's commands.
        p.setBrush(Qt::white);
        // The bars start at 0.12, 0.38 and 0.64 of the cell's width below the icon's top, so the
        // last one ends at 0.76, within the icon's 0.8.
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(in.left(), in.top() + s * (0.12 + i * 0.26), in.width(), s * 0.12), 1, 1);
    } else if (name == QLatin1String("ptz")) {
        // A dome camera: the housing and its lens.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(in.left(), in.top(), in.width(), s * 0.18));
        // Starting at nine o'clock and running counter-clockwise for 180 degrees gives the lower
        // half of the ellipse, with its flat side up.
        p.drawChord(QRectF(in.left() + s * 0.1, in.top(), in.width() - s * 0.2, in.height() * 0.9), 180 * 16, 180 * 16);
        p.setBrush(C(AccentDark));
        p.drawEllipse(QPointF(in.center().x(), in.top() + in.height() * 0.55), s * 0.1, s * 0.1);
    } else if (name.startsWith(QLatin1String("ball_"))) {
        // The recording list's state balls: a shaded sphere, green while a file is written.
        const bool green = name == QLatin1String("ball_green");
        // The gradient's centre is shifted up and to the left of the ball's, which puts the
        // highlight there and the dark shade at the lower right.
        QRadialGradient shade(in.center() - QPointF(s * 0.12, s * 0.12), s * 0.45);
        shade.setColorAt(0, Qt::white);
        shade.setColorAt(0.35, green ? QColor(60, 200, 70) : QColor(170, 170, 170));
        shade.setColorAt(1, green ? QColor(20, 110, 30) : QColor(95, 95, 95));
        p.setBrush(shade);
        p.drawEllipse(in);
    } else if (name == QLatin1String("map")) {
        p.setBrush(C(Ok));
        p.drawRect(in.adjusted(0, s * 0.1, 0, -s * 0.1));
        p.setBrush(C(Alarm));
        p.drawEllipse(in.center(), s * 0.12, s * 0.12);
    }
    p.restore();
}

void paintIconStrip(QPainter& p, const SkinImage& img) {
    // The key has to cover the whole strip before the icons: paintTreeIcon paints no background,
    // and for a name it does not know it leaves the cell as it is.
    p.fillRect(QRect(0, 0, img.width, img.height), C(img.colourKey));
    const QStringList names = QString::fromLatin1(img.glyph).split(u';');
    const int size = img.width / qMax(1, img.frames);
    // Stops at the shorter of the two counts. For "folder;device" in a strip 80 wide with 4
    // frames, the icons land at x = 0 and 20 and the other two cells keep the key.
    for (int i = 0; i < img.frames && i < names.size(); ++i)
        paintTreeIcon(p, names[i], QRectF(i * size, 0, size, img.height));
}

void paintSplash(QPainter& p, const SkinImage& img) {
    const QRect r(0, 0, img.width, img.height);
    QLinearGradient g(0, 0, 0, img.height);
    g.setColorAt(0, C(AccentDark));
    g.setColorAt(1, C(0xFF06284A));
    p.fillRect(r, g);
    p.fillRect(QRect(0, img.height - 6, img.width, 6), C(Accent));
    // A camera mark on the left; the splash writes the product title and version beside it.
    p.setPen(Qt::NoPen);
    p.setBrush(C(Accent));
    // The mark has fixed pixel positions and does not scale with the image: it reaches x = 200 and
    // y = 182. The lens at (103, 145) is the centre of this body, so the two must be moved
    // together.
    p.drawRoundedRect(QRectF(48, 110, 110, 70), 10, 10);
    p.drawPolygon(QPolygonF({QPointF(158, 128), QPointF(200, 108), QPointF(200, 182), QPointF(158, 162)}));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(103, 145), 22, 22);
    p.setBrush(C(AccentDark));
    p.drawEllipse(QPointF(103, 145), 11, 11);
}

void paintSliderChannel(QPainter& p, const SkinImage& img) {
    const bool active = QString::fromLatin1(img.glyph) == QLatin1String("active");
    p.fillRect(QRect(0, 0, img.width, img.height), C(0xFF26303B));
    // The groove is a sixth of the height, at least 4 pixels, and centred: a height of 30 gives 5
    // pixels from row 12.
    const int track = qMax(4, img.height / 6);
    p.fillRect(QRect(0, (img.height - track) / 2, img.width, track), C(active ? Accent : 0xFF5A6878));
}

void paintSliderThumb(QPainter& p, const SkinImage& img) {
    p.fillRect(QRect(0, 0, img.width, img.height), C(img.colourKey));
    const QString form = QString::fromLatin1(img.glyph);
    // Any form other than "active" and "disabled" gets the normal fill.
    const QRgb fill = form == QLatin1String("active") ? 0xFFFFFFFF : form == QLatin1String("disabled") ? Muted : 0xFFDDE6F0;
    // No antialiasing: edge pixels must be exactly the key or exactly the thumb.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(C(fill));
    // The thumb takes two thirds of the height and leaves the key above and below: a height of 30
    // gives 20 pixels from row 5. The grip line stops 3 pixels short of each end, so here it is 14
    // long.
    const int h = img.height * 2 / 3;
    p.drawRect(QRect(1, (img.height - h) / 2, img.width - 2, h));
    p.fillRect(QRect(img.width / 2 - 1, (img.height - h) / 2 + 3, 2, h - 6), C(Accent));
}

void paintTreeTile(QPainter& p, const SkinImage& img) {
    // One flat colour: the tile must not show seams where it repeats.
    p.fillRect(QRect(0, 0, img.width, img.height), C(0xFFFFFFFF));
}

void paintSectionHeader(QPainter& p, const SkinImage& img) {
    // The header is the top 38 pixels; a section drawn whole shows its dark body below.
    const int band = qMin(img.height, 38);
    // For an image of 38 rows or fewer this rectangle has no height and nothing is painted, so one
    // painter serves both the bare header and the whole section.
    p.fillRect(QRect(0, band, img.width, img.height - band), C(0xFF1F2630));
    QLinearGradient g(0, 0, 0, band);
    g.setColorAt(0, C(Accent));
    g.setColorAt(1, C(AccentDark));
    p.fillRect(QRect(0, 0, img.width, band), g);
    // Darkens the band's last row, which the gradient has already painted, so it has to come after
    // it.
    p.fillRect(QRect(0, band - 1, img.width, 1), C(0xFF06284A));
    // The section's mark sits left of the title, which starts at x = 42.
    paintTreeIcon(p, QString::fromLatin1(img.glyph), QRectF(12, (band - 22) / 2.0, 22, 22));
}

void paintHoverBar(QPainter& p, const SkinImage& img) {
    QLinearGradient g(0, 0, 0, img.height);
    g.setColorAt(0, C(0xFF3A9BE6));
    g.setColorAt(1, C(Accent));
    p.fillRect(QRect(0, 0, img.width, img.height), g);
    p.fillRect(QRect(0, 0, 3, img.height), Qt::white);  // the row's marker at the left edge
}

void paintCheckBoxes(QPainter& p, const SkinImage& img) {
    p.fillRect(QRect(0, 0, img.width, img.height), C(img.colourKey));
    // The strip has cells of 16 pixels. Cell 0 is skipped and stays pure key, cell 1 gets an empty
    // box and cell 2 a ticked one.
    for (int i = 1; i < 3; ++i) {
        const QRect box(i * 16 + 2, 2, 12, 12);
        p.fillRect(box, Qt::white);
        p.setPen(C(0xFF1C5180));
        p.setBrush(Qt::NoBrush);
        // One pixel smaller than the white square so the outline falls on its edge pixels, not
        // outside them: for cell 1 that is columns 18 to 29.
        p.drawRect(box.adjusted(0, 0, -1, -1));
        if (i == 2) {
            p.setPen(QPen(C(0xFF1C5180), 2));
            p.drawPolyline(QPolygon({QPoint(i * 16 + 4, 8), QPoint(i * 16 + 7, 11), QPoint(i * 16 + 12, 4)}));
        }
    }
}

// One mark of the calendar strip: "<" or ">" draws one triangle, "<<" or ">>" two, "" nothing.
void paintArrowMark(QPainter& p, const QString& mark, int left, int height, QColor colour) {
    if (mark.isEmpty()) return;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The first character alone decides the direction, and the length of the mark decides how many
    // triangles are drawn.
    const bool right = mark.startsWith(QLatin1Char('>'));
    const int count = mark.size();
    const int w = count == 2 ? 4 : 5;
    for (int k = 0; k < count; ++k) {
        // A double mark has triangles 4 wide at left + 1 and left + 5, the second starting where
        // the first ends; a single one is 5 wide at left + 2.
        const int x0 = left + (count == 2 ? 1 + k * 4 : 2);
        const int mid = height / 2;
        p.drawPolygon(right ? QPolygon({QPoint(x0, 0), QPoint(x0 + w, mid), QPoint(x0, height - 1)})
                            : QPolygon({QPoint(x0 + w, 0), QPoint(x0, mid), QPoint(x0 + w, height - 1)}));
    }
}

// The glyph lists the marks; a "cyan:" prefix draws them cyan with a teal shade (white when hot).
void paintArrowStrip(QPainter& p, const SkinImage& img) {
    p.fillRect(QRect(0, 0, img.width, img.height), C(img.colourKey));
    QString glyph = QString::fromLatin1(img.glyph);
    const bool cyan = glyph.startsWith(QLatin1String("cyan:"));
    if (cyan) glyph = glyph.mid(5);
    const QStringList marks = glyph.split(QLatin1Char(';'));
    const int frame = img.width / img.frames;
    for (int i = 0; i < img.frames; ++i) {
        // Frames past the list repeat the same marks in their hot colour. With "<;>" and 4 frames,
        // frames 0 and 1 are normal, and 2 and 3 are hot. split() returns at least one entry, so
        // the modulo below has a valid divisor.
        const bool hot = i >= marks.size();
        const QString mark = marks.value(i % marks.size());
        if (cyan) {
            // The shade goes first, one pixel to the right; the mark then covers all but its edge.
            // In the other order the shade would hide the mark.
            paintArrowMark(p, mark, i * frame + 1, img.height, C(0xFF008080));
            paintArrowMark(p, mark, i * frame, img.height, hot ? Qt::white : C(0xFF00FFFF));
        } else {
            paintArrowMark(p, mark, i * frame, img.height, hot ? C(0xFFFFFF00) : Qt::white);
        }
    }
}

void paintHandCursor(QPainter& p, const SkinImage& img) {
    // Pressing shortens the index finger from 14 to 10, lowers the other fingers by 2 and raises
    // the thumb by 2. The finger's top stays at y = 0, so the pointing spot does not move between
    // the two cursors.
    const bool press = QString::fromLatin1(img.glyph) == QLatin1String("press");
    QPainterPath hand;
    hand.addRoundedRect(QRectF(4, 0, 5, press ? 10 : 14), 2.5, 2.5);    // index finger, tip at (6, 0)
    for (int f = 0; f < 3; ++f) hand.addRoundedRect(QRectF(9 + f * 4, press ? 9 : 7, 4, 8), 2, 2);
    hand.addRoundedRect(QRectF(4, 10, 15, 12), 3, 3);                    // palm
    hand.addRoundedRect(QRectF(0, press ? 10 : 12, 5, 6), 2, 2);          // thumb
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // The parts overlap; simplified() merges them so that only the outer contour is stroked and no
    // lines cross the hand.
    p.drawPath(hand.simplified());
}

// The pan cursor: four arrows around a dot, white with a dark outline so it reads on any picture.
// A pen lying from the top right to its tip at the bottom left (the hot spot, 1, 30).
void paintPenCursor(QPainter& p) {
    QPainterPath pen;
    pen.moveTo(1, 30);
    pen.lineTo(4, 22);
    pen.lineTo(24, 2);
    pen.lineTo(29, 7);
    pen.lineTo(9, 27);
    pen.closeSubpath();
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    p.setBrush(Qt::white);
    p.drawPath(pen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    // Painted over the white pen's lower end to give it a dark point; it shares the tip at (1, 30)
    // with the path above.
    p.drawPolygon(QPolygonF({QPointF(1, 30), QPointF(3, 25), QPointF(6, 28)}));
}

void paintCursor(QPainter& p, const SkinImage& img) {
    if (QString::fromLatin1(img.glyph) == QLatin1String("pen")) return paintPenCursor(p);
    const QPointF c(img.width / 2.0, img.height / 2.0);
    // Stops the arrow tips 2 pixels short of the edge, leaving room for the outline: in a 32-pixel
    // cursor the arm is 14.
    const qreal arm = img.width / 2.0 - 2;
    QPainterPath path;
    for (int quarter = 0; quarter < 4; ++quarter) {
        QTransform turn;
        turn.translate(c.x(), c.y());
        // The arrow is built pointing up from the origin. This transform first turns it about the
        // origin and then moves it to the centre, so quarter 0 points up, 1 right, 2 down and 3
        // left.
        turn.rotate(90 * quarter);
        QPainterPath arrow;
        arrow.moveTo(0, -arm);
        arrow.lineTo(5, -arm + 6);
        arrow.lineTo(1.5, -arm + 6);
        arrow.lineTo(1.5, -3);
        arrow.lineTo(-1.5, -3);
        arrow.lineTo(-1.5, -arm + 6);
        arrow.lineTo(-5, -arm + 6);
        arrow.closeSubpath();
        path.addPath(turn.map(arrow));
    }
    path.addEllipse(c, 3, 3);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The white fill comes after the outline and covers the inner half of its two-pixel stroke, so
    // about one pixel of dark stays around the shape.
    p.drawPath(path.simplified());
}

}  // namespace

// A map marker with a camera in it: the normal look in the icon's colour, the alarm look red
// with a ring around it, the unused third frame grey.
void paintPinStrip(QPainter& p, const SkinImage& img) {
    const int fw = img.width / qMax(1, img.frames);
    // The glyph is the colour of the normal look, as text that QColor can parse.
    const QColor looks[3] = {QColor(QString::fromLatin1(img.glyph)), C(Alarm), C(Muted)};
    // The limit of 3 matches the size of looks; further frames would read past its end and are
    // left blank.
    for (int f = 0; f < img.frames && f < 3; ++f) {
        const qreal x = f * fw, w = fw, h = img.height;
        QPainterPath marker;
        marker.addEllipse(QRectF(x + w * 0.2, 1, w * 0.6, w * 0.6));
        QPainterPath tip;
        tip.moveTo(x + w * 0.26, w * 0.5);
        tip.lineTo(x + w / 2, h - 1);
        tip.lineTo(x + w * 0.74, w * 0.5);
        tip.closeSubpath();
        // Joins the round head and the pointed tip into one path, so the outline runs around the
        // marker with no line where they overlap.
        marker = marker.united(tip);
        if (f == 1) {
            p.setPen(QPen(C(Alarm), 1.5));
            p.setBrush(Qt::NoBrush);
            // Drawn before the marker, which then covers the part of the ring that it overlaps.
            p.drawEllipse(QRectF(x + 1, 0.5, w - 2, w * 0.8));
        }
        p.setPen(QPen(looks[f].darker(150), 1));
        p.setBrush(looks[f]);
        p.drawPath(marker);
        // The camera: body and lens.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(x + w * 0.34, w * 0.2, w * 0.32, w * 0.2), 1.5, 1.5);
        p.drawPolygon(QPolygonF({QPointF(x + w * 0.64, w * 0.3), QPointF(x + w * 0.74, w * 0.22),
                                 QPointF(x + w * 0.74, w * 0.38)}));
    }
}

// A look without a case below returns the cleared image. The painters draw straight into the image
// and report nothing back, so a bad glyph does not stop the run.
QImage PaintSkinImage(const SkinImage& image) {
    // Colour-keyed and bitmap images are opaque: the key must survive exactly.
    const bool opaque = image.colourKey != 0 || QString::fromLatin1(image.name).endsWith(QLatin1String(".bmp"));
    // RGB32 has no transparency, so a key colour is stored as given; the other images need alpha
    // for their soft edges.
    QImage out(image.width, image.height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Painters that fill no background, such as those for
    // buttons, ticks, cursors and pins, depend on this clearing.
    out.fill(Qt::transparent);
    QPainter p(&out);
    const bool keyed = image.colourKey != 0;
    // Antialiasing would blend edge pixels with the key into colours that match neither, leaving a
    // fringe once the key is removed. A bitmap without a key keeps smooth edges.
    p.setRenderHint(QPainter::Antialiasing, !keyed);
    // The toolbar painter is asked first, and when it returns true the switch is skipped, so its
    // images are not painted a second time by their look.
    if (!PaintToolbarImage(p, image)) switch (image.look) {
    case SkinLook::DialogBackground: paintDialogBackground(p, image); break;
    case SkinLook::PanelBackground: paintPanelBackground(p, image); break;
    case SkinLook::ButtonStrip: paintButtonStrip(p, image); break;
    case SkinLook::MenuGutter: paintMenuGutter(p, image); break;
    case SkinLook::MenuCheck: paintMenuCheck(p, image); break;
    case SkinLook::CheckTick: paintCheckTick(p, image); break;
    case SkinLook::IconStrip: paintIconStrip(p, image); break;
    case SkinLook::Splash: paintSplash(p, image); break;
    case SkinLook::SliderChannel: paintSliderChannel(p, image); break;
    case SkinLook::SliderThumb: paintSliderThumb(p, image); break;
    case SkinLook::TreeTile: paintTreeTile(p, image); break;
    case SkinLook::SectionHeader: paintSectionHeader(p, image); break;
    case SkinLook::CheckBoxes: paintCheckBoxes(p, image); break;
    case SkinLook::ArrowStrip: paintArrowStrip(p, image); break;
    case SkinLook::HandCursor: paintHandCursor(p, image); break;
    case SkinLook::Cursor: paintCursor(p, image); break;
    case SkinLook::HoverBar: paintHoverBar(p, image); break;
    case SkinLook::PinStrip: paintPinStrip(p, image); break;
    }
    return out;
}
