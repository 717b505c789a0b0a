#include "shell/frame/SectionPainting.h"

#include "Style/SkinPaths.h"
#include "Style/TextFit.h"
#include "foundation/TextTable.h"

#include <QtGui/QPainter>

namespace {

QFont YaHei(int points) {
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(points);
    return font;
}

}  // namespace

QFont SectionLabelFont(const MenuTool::Label& label) {
    return FontFittingWidth(YaHei(8), GetLangText(label.text), label.band.width());
}

const QImage& CachedSkinPicture(const char* name, QImage& picture) {
    if (picture.isNull()) picture.load(SkinFile(QString::fromLatin1(name)));
    return picture;
}

void PaintCommandSection(QPainter& painter, QSize size, const QImage& background, int hoverRow, int headerText,
                         const std::vector<MenuTool::Label>& labels) {
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(0x1F, 0x26, 0x30));
    if (!background.isNull()) painter.drawImage(QPoint(0, 0), background, QRect(QPoint(0, 0), size));
    static QImage bar;
    const QImage& hoverBar = CachedSkinPicture("vista\\movedbutton.bmp", bar);
    if (hoverRow >= 1 && !hoverBar.isNull()) {
        const QRect target = MenuTool::HoverBarRect(hoverRow, size.width());
        painter.drawImage(target.topLeft(), hoverBar, QRect(QPoint(0, 0), target.size()));
    }
    painter.setPen(Qt::white);
    // A longer translation is drawn smaller rather than cut off at the band's end.
    const QRect header(QPoint(42, 11), QPoint(131, 39));
    painter.setFont(FontFittingWidth(YaHei(9), GetLangText(headerText), header.width()));
    painter.drawText(header, Qt::AlignLeft | Qt::AlignTop, GetLangText(headerText));
    for (const MenuTool::Label& label : labels) {
        painter.setFont(SectionLabelFont(label));
        painter.drawText(label.band, Qt::AlignLeft | Qt::AlignVCenter, GetLangText(label.text));
    }
}
