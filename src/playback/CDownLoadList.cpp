/*
 * Shows the running downloads as rows of plain texts and paints them itself through a delegate.
 * The percent has no field of its own: it is stored as text such as "42%" in column 2, and the
 * delegate reads the number back from there to size the bar. The row menu changes nothing in the
 * list but sends its commands to the parent, which must be the dialog that keeps the task table,
 * since rows and table have to change together.
 */
#include "playback/CDownLoadList.h"

#include "Style/MiddleCut.h"
#include "platform/Messages.h"
#include "playback/CDownLoadDlg.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyledItemDelegate>

namespace quaylet {

namespace {

constexpr int kRowHeight = 20;
// The name's text starts after the 16-pixel task icon and its gaps, and keeps a gap on its right.
constexpr int kNameTextLeft = 2 + 16 + 2;
constexpr int kNameTextRightGap = 4;

// Paints the name column with the task icon and the progress column as a bar.
class DownloadRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The fixed height makes every row equal, as setUniformRowHeights requires, and leaves the
        // bar its room between the margins that PaintBar takes off.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect cell = option.rect;
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        // The base class paints nothing here, so the background has to be filled for each cell,
        // the empty column 0 included.
        painter->fillRect(cell, selected ? QColor(194, 224, 255) : Qt::white);
        const QString text = index.data().toString();
        if (index.column() == 1) {
            // Loaded at the first paint and kept, hence mutable in a const method. If loading
            // fails the pixmap stays null and the name is drawn without an icon.
            if (m_icon.isNull()) m_icon.load(PlaybackSkinFile(QStringLiteral("res/IDI_184.png")));
            const QPixmap icon = m_icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            const int left = cell.left() + kNameTextLeft;
            if (!icon.isNull()) painter->drawPixmap(cell.left() + 2, cell.center().y() - icon.height() / 2, icon);
            painter->setPen(Qt::black);
            const QRect room(left, cell.top(), cell.right() - left, cell.height());
            painter->drawText(room, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                              CutInTheMiddle(text, option.fontMetrics, room.width()).shown);
        } else if (index.column() == 2) {
            PaintBar(painter, cell, text);
        }
    }

private:
    static void PaintBar(QPainter* painter, const QRect& cell, const QString& text) {
        // Drops the percent sign: "42%" gives 42. A text without a number gives 0, an empty bar.
        const int percent = text.left(text.size() - 1).toInt();
        // QRect's right and bottom are the last pixels inside; the added 1 turns them into the
        // edges just past the cell.
        const int left = cell.left(), right = cell.right() + 1, top = cell.top(), bottom = cell.bottom() + 1;
        // The view uses one painter for many cells, so pen, brush and hint must be put back for
        // the next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(QColor(127, 127, 127), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRect(left, top + 4, right - left - 1, bottom - 4 - (top + 4) - 1), 2, 2);
        painter->setPen(QColor(200, 200, 200));
        painter->drawLine(left + 1, top + 5, right - 1, top + 5);
        painter->drawLine(left + 1, bottom - 6, right - 1, bottom - 6);
        painter->setPen(QColor(225, 225, 225));
        painter->drawLine(left + 1, top + 6, right - 1, top + 6);
        // The bar covers the shading lines, and the text comes last so that it stays readable on
        // top of the bar.
        painter->fillRect(DownloadBarRect(cell, percent), QColor(51, 153, 254));
        painter->setPen(Qt::black);
        painter->drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

    mutable QPixmap m_icon;
};

}  // namespace

QRect DownloadBarRect(const QRect& cell, int percent) {
    const int left = cell.left(), right = cell.right() + 1, top = cell.top(), bottom = cell.bottom() + 1;
    const int clamped = std::clamp(percent, 0, 100);
    // In a cell at 0, 100 wide, 50 percent gives 2 + 97 * 50 / 100 = 50, so the bar fills pixels 2
    // to 49. At 0 percent the rectangle has no width and nothing is painted.
    const int barRight = left + 2 + (right - 1 - left - 2) * clamped / 100;
    return QRect(QPoint(left + 2, top + 6), QPoint(barRight - 1, bottom - 5 - 1));
}

CDownLoadList::CDownLoadList(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(3);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemDelegate(new DownloadRowDelegate(this));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CDownLoadList::ShowRowMenu);
}

int CDownLoadList::InsertTaskRow(const QString& name) {
    // The full list is tested first: it answers -2 even for a name it already shows.
    if (RowCount() >= kMaxRows) return -2;
    for (int row = 0; row < RowCount(); ++row)
        if (RowName(row) == name) return -1;
    auto* item = new QTreeWidgetItem(this, {QString(), name, QStringLiteral("0%")});
    for (int column = 0; column < 3; ++column) item->setTextAlignment(column, Qt::AlignCenter);
    item->setToolTip(1, name);  // a long name is cut in the list
    return indexOfTopLevelItem(item);
}

void CDownLoadList::SetTaskProgressText(int percent, int row) {
    if (percent > 100 || row < 0 || row >= RowCount()) return;
    topLevelItem(row)->setText(2, QStringLiteral("%1%").arg(percent));
}

int CDownLoadList::NameWidthNeeded(int row) const {
    // A name 100 pixels wide needs 124. The delegate then has 103 for the text, so the name is
    // shown uncut.
    return kNameTextLeft + fontMetrics().horizontalAdvance(RowName(row)) + kNameTextRightGap;
}

QString CDownLoadList::RowName(int row) const {
    // A row out of range has no item and gives an empty name, so callers may pass a row number
    // that is no longer valid.
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(1) : QString();
}

void CDownLoadList::ShowRowMenu(const QPoint& at) {
    QTreeWidgetItem* item = itemAt(at);
    if (!item) return;
    setCurrentItem(item);
    const int row = indexOfTopLevelItem(item);
    QMenu menu(this);
    QAction* one = menu.addAction(GetPlaybackText(10091));
    QAction* all = menu.addAction(GetPlaybackText(10092));
    // A menu closed without a choice returns null, which matches neither action, and nothing is
    // sent.
    QAction* chosen = menu.exec(viewport()->mapToGlobal(at));
    if (chosen == one)
        PostMsg(parentWidget(), WM_DOWNLOAD_DELETE_TASK, WPARAM(row), 0, std::make_unique<QString>(RowName(row)));
    else if (chosen == all)
        PostMsg(parentWidget(), WM_DOWNLOAD_DELETE_ALL, 0, 0);
}

}  // namespace quaylet
