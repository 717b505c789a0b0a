/*
 * Paints an accordion section back to front, so the captions land on top of the fill, the
 * background and the hover bar. The hover bar's picture comes through CachedSkinPicture, which
 * loads it at the first paint that needs it.
 */
#include "shell/frame/SectionPainting.h"

#include "Style/PaintedCaption.h"
#include "Style/SkinPaths.h"
#include "foundation/TextTable.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace {

QFont YaHei(int points) {
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(points);
    return font;
}

}  // namespace

QFont SectionLabelFont() { return YaHei(8); }

// The caller's image is itself the cache and name is read only while it is null, so each picture
// needs an image of its own.
const QImage& CachedSkinPicture(const char* name, QImage& picture) {
    if (picture.isNull()) picture.load(SkinFile(QString::fromLatin1(name)));
    return picture;
}

void PaintCommandSection(QPainter& painter, QWidget& section, const QImage& background, int hoverRow, int headerText,
                         const std::vector<MenuTool::Label>& labels) {
    const QSize size = section.size();
    // This fill stays visible wherever the background picture is missing or smaller than the
    // section.
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(0x1F, 0x26, 0x30));
    if (!background.isNull()) painter.drawImage(QPoint(0, 0), background, QRect(QPoint(0, 0), size));
    static QImage bar;
    const QImage& hoverBar = CachedSkinPicture("vista\\movedbutton.bmp", bar);
    // Row 0 is the header and a negative row means none; neither gets a bar.
    if (hoverRow >= 1 && !hoverBar.isNull()) {
        const QRect target = MenuTool::HoverBarRect(hoverRow, size.width());
        painter.drawImage(target.topLeft(), hoverBar, QRect(QPoint(0, 0), target.size()));
    }
    painter.setPen(Qt::white);
    DrawCaption(painter, section, SectionHeaderBox(size.width()), Qt::AlignLeft | Qt::AlignTop, SectionHeaderFont(),
                GetLangText(headerText));
    for (const MenuTool::Label& label : labels)
        DrawCaption(painter, section, label.band, Qt::AlignLeft | Qt::AlignVCenter, SectionLabelFont(),
                    GetLangText(label.text));
}
