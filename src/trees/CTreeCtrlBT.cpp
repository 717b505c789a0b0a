/*
 * Paints every row of the tree itself instead of leaving it to the Qt style. LookOfRow turns a
 * row's state into a fill, text colour and font weight, and drawRow paints that look in layers:
 * white ground, separator, fill, expand button, picture, text. Pictures are kept in a map keyed by
 * item pointer, with their mask colour made transparent on insertion. The mouse handlers maintain
 * the single hovered item that drawRow compares against, and repaint the viewport when it changes.
 */
#include "trees/CTreeCtrlBT.h"

#include <QtCore/QFileInfo>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

namespace {
const QColor kBanner(128, 160, 255);
const QColor kBannerEnd(196, 220, 247);
const QColor kSelectTop(181, 219, 250);
const QColor kSelectBottom(34, 151, 250);
const QColor kHover(238, 238, 238);
const QColor kSeparator(235, 235, 235);

// Compares only the low 24 bits, so alpha is ignored: with mask 0xFFFFFF an opaque white pixel
// 0xFFFFFFFF becomes 0, fully transparent. The conversion to ARGB32 is what allows each scan line
// to be read as QRgb values.
QImage Keyed(const QImage& image, QRgb mask) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (mask & 0xFFFFFF)) line[x] = 0;
    }
    return out;
}

QFont TreeFont(int weight) {
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(12);
    font.setWeight(QFont::Weight(weight));
    return font;
}
}  // namespace

CTreeCtrlBT::RowLook CTreeCtrlBT::LookOfRow(bool hasChildren, bool hasParent, bool selected, bool hovered,
                                            bool styledHighlight) {
    RowLook look;
    // A nested item with children is a group row too, but only top-level items are bold.
    look.groupRow = hasChildren || !hasParent;
    look.bold = !hasParent;
    // With the styled highlight on, a group row has the banner whatever its state, so selection
    // shows only in its white text and hover not at all. With it off, a selected group row gets no
    // selection fill, while a selected leaf keeps its fill with black text.
    if (look.groupRow) look.fill = styledHighlight ? RowFill::Banner : hovered ? RowFill::Hover : RowFill::None;
    else look.fill = selected ? RowFill::Selection : hovered ? RowFill::Hover : RowFill::None;
    look.text = selected && styledHighlight ? QColor(Qt::white) : QColor(Qt::black);
    return look;
}

CTreeCtrlBT::CTreeCtrlBT(QWidget* parent)
    : QTreeWidget(parent), m_boldFont(TreeFont(700)), m_normalFont(TreeFont(400)) {
    setHeaderHidden(true);
    // Without tracking, move events arrive only while a button is held, and hovering would not be
    // noticed.
    setMouseTracking(true);
    setIndentation(15);
    setUniformRowHeights(true);
    setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(kItemHeight));
}

CTreeCtrlBT::~CTreeCtrlBT() = default;

bool CTreeCtrlBT::SetExpandBitmaps(const QString& collapsedPath, const QString& expandedPath, QRgb maskColour) {
    return SetExpandImages(QImage(collapsedPath), QImage(expandedPath), maskColour);
}

bool CTreeCtrlBT::SetExpandImages(const QImage& collapsed, const QImage& expanded, QRgb maskColour) {
    // A refused pair leaves the buttons set earlier in place.
    if (collapsed.isNull() || expanded.isNull() || collapsed.size() != expanded.size()) return false;
    m_buttons[0] = Keyed(collapsed, maskColour);
    m_buttons[1] = Keyed(expanded, maskColour);
    return true;
}

QTreeWidgetItem* CTreeCtrlBT::InsertItemWithImage(QTreeWidgetItem* parent, const QString& text,
                                                  const QString& picturePath, QColor colour, quintptr itemData) {
    auto* item = new QTreeWidgetItem(QStringList(text));
    (parent ? parent : invisibleRootItem())->addChild(item);
    // With an empty path or a missing file the item is still added and given its data, just
    // without a picture.
    if (!picturePath.isEmpty() && QFileInfo::exists(picturePath)) {
        auto record = std::make_unique<tagItemMsg>();
        if (!record->bitmap.load(picturePath)) return nullptr;
        record->bitmap = Keyed(record->bitmap, 0xFFFFFF);  // white is transparent
        record->colour = colour;
        m_items[item] = std::move(record);
    }
    item->setData(0, Qt::UserRole, QVariant::fromValue(itemData));
    return item;
}

void CTreeCtrlBT::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QTreeWidgetItem* item = itemFromIndex(index);
    if (!item) return;
    // Covers the whole scrollable width: a viewport of 200 with a scroll maximum of 80 gives 280.
    // As the row starts at minus the scroll offset, the banner gradient moves with the content.
    const int width = qMax(viewport()->width(), horizontalScrollBar()->maximum() + viewport()->width());
    // One pixel is left below the fill for the separator: a 25-pixel row at top 50 is filled from
    // 50 to 73 and its line is drawn at 74.
    const QRect row(-horizontalOffset(), option.rect.top(), width, option.rect.height() - 1);
    const QRect label = visualRect(index);
    const RowLook look = LookOfRow(item->childCount() > 0, item->parent() != nullptr, item->isSelected(),
                                   item == m_hoverItem, m_bStyledHighlight);
    painter->save();
    painter->fillRect(QRect(0, option.rect.top(), viewport()->width(), option.rect.height()), Qt::white);
    if (m_bShowSeparators) {
        painter->setPen(kSeparator);
        painter->drawLine(row.left(), row.bottom() + 1, row.right(), row.bottom() + 1);
    }
    if (look.fill == RowFill::Banner) {
        QLinearGradient gradient(row.topLeft(), row.topRight());
        gradient.setColorAt(0, kBanner);
        gradient.setColorAt(1, kBannerEnd);
        painter->fillRect(row, gradient);
    } else if (look.fill == RowFill::Selection) {
        QLinearGradient gradient(row.topLeft(), row.bottomLeft());
        gradient.setColorAt(0, kSelectTop);
        gradient.setColorAt(1, kSelectBottom);
        painter->fillRect(row, gradient);
    } else if (look.fill == RowFill::Hover) {
        painter->fillRect(row, kHover);
    }
    if (look.groupRow && HasExpandButtons()) {
        const QImage& button = m_buttons[item->isExpanded() ? 1 : 0];
        // The button stands left of the label and is centred vertically: a label at 30 and a
        // button 9 wide put it at 30 - 4 - 9 = 17.
        painter->drawImage(QPoint(label.left() - kImageGap - button.width(),
                                  label.top() + (label.height() - button.height()) / 2), button);
    }
    QRect text = label;
    auto record = m_items.find(item);
    if (record != m_items.end() && !record->second->bitmap.isNull()) {
        const QImage& bitmap = record->second->bitmap;
        painter->drawImage(QPoint(label.left(), label.top() + (label.height() - bitmap.height()) / 2), bitmap);
        // Text starts after the picture and its gap, so a picture 16 wide moves it 20 pixels
        // right.
        text.setLeft(text.left() + kImageGap + bitmap.width());
    }
    // Lets the text run to the viewport's edge instead of ending at the item's own rectangle.
    text.setRight(viewport()->width());
    painter->setFont(look.bold ? m_boldFont : m_normalFont);
    painter->setPen(look.text);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, item->text(0));
    painter->restore();
}

void CTreeCtrlBT::mouseMoveEvent(QMouseEvent* event) {
    QTreeWidget::mouseMoveEvent(event);
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // Empty space keeps the last hovered item until the pointer leaves the control.
    if (item && item != m_hoverItem) {
        m_hoverItem = item;
        viewport()->update();
    }
}

void CTreeCtrlBT::leaveEvent(QEvent* event) {
    QTreeWidget::leaveEvent(event);
    m_hoverItem = nullptr;
    viewport()->update();
}
