/*
 * Puts a check-all box in front of a list header's first heading and appends columns to a tree
 * list. One image index drives the box: it picks the picture from the strip, sets the text's
 * indent and decides whether the first section is painted here at all. The strip must be loaded
 * before the box can appear; until then the indent stays 0 and painting is left to Qt.
 */
#include "Style/CheckBoxHeader.h"

#include "foundation/global.h"
#include "Style/ResourceImages.h"

#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>
#include <algorithm>

#include <QtGui/QPainter>

namespace {
constexpr int kBoxSize = 16;
constexpr int kTextRightMargin = 2;
}

CheckBoxHeader::CheckBoxHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

bool CheckBoxHeader::LoadImages() {
    m_images = ResourceBitmap(kBitmapHeaderCheckBoxes);
    return !m_images.isNull();
}

void CheckBoxHeader::SetColumn0Image(int image) {
    if (image == m_image) return;
    m_image = image;
    // The box pushes the first heading right: its column grows so the heading still shows whole.
    if (count() > 0 && model()) {
        const QString text = model()->headerData(0, orientation()).toString();
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        // With a 60-pixel heading and a style margin of 4 this asks for 24 + 60 + 2 x 4 = 92
        // pixels. The column only ever grows here; turning the box off leaves it wide.
        const int needed = TextIndent(0) + fontMetrics().horizontalAdvance(text) + 2 * std::max(margin, kTextRightMargin);
        if (sectionSize(0) < needed) resizeSection(0, needed);
    }
    viewport()->update();
}

int CheckBoxHeader::TextIndent(int logicalIndex) const {
    return logicalIndex == 0 && m_image != kHeaderImageNone && !m_images.isNull() ? kBoxSize + 8 : 0;
}

int CheckBoxHeader::ToggleColumn0Image() {
    // From kHeaderImageNone the first toggle gives the unchecked image, so it also turns the box
    // on.
    SetColumn0Image(m_image == kHeaderImageUnchecked ? kHeaderImageChecked : kHeaderImageUnchecked);
    return m_image;
}

void CheckBoxHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (logicalIndex != 0 || m_image == kHeaderImageNone || m_images.isNull())
        return QHeaderView::paintSection(painter, rect, logicalIndex);
    // The box sits where the section's text would start; the text moves right of it.
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    const QString text = option.text;
    // The style must draw the section without its text, which it would place where the box goes;
    // the copy kept above is drawn by hand further down.
    option.text.clear();
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
    const QRect box(rect.left() + 4, rect.top() + (rect.height() - kBoxSize) / 2, kBoxSize, kBoxSize);
    painter->drawImage(box.topLeft(), StripImage(m_images, m_image, kBoxSize));
    painter->setPen(option.palette.color(QPalette::ButtonText));
    painter->drawText(rect.adjusted(TextIndent(0), 0, -kTextRightMargin, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

bool AppendListHeadings(QTreeWidget& list, int& columnCount, const QString& text) {
    for (const ListColumn& heading : ParseListColumns(text)) {
        const int column = columnCount;
        // A new tree widget already has one column, so the caller's columnCount, not the list's
        // own count, says where the next heading goes.
        if (list.columnCount() < column + 1) list.setColumnCount(column + 1);
        list.headerItem()->setText(column, heading.heading);
        list.headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
        list.setColumnWidth(column, std::min(heading.width, list.header()->maximumSectionSize()));
        ++columnCount;
    }
    return true;
}
