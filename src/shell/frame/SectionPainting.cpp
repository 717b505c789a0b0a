#include "shell/frame/SectionPainting.h"

#include "Style/SkinPaths.h"
#include "foundation/TextTable.h"

#include <QtGui/QPainter>

namespace {

QFont YaHei(int points) {
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(points);
    return font;
}

}  // namespace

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
    painter.setFont(YaHei(9));
    painter.drawText(QRect(QPoint(42, 11), QPoint(131, 39)), Qt::AlignLeft | Qt::AlignTop, GetLangText(headerText));
    painter.setFont(YaHei(8));
    for (const MenuTool::Label& label : labels)
        painter.drawText(label.band, Qt::AlignLeft | Qt::AlignVCenter, GetLangText(label.text));
}
