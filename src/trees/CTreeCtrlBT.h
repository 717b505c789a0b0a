#pragma once
// A fully self-painted tree: per-item pictures, group rows with a gradient banner, a gradient
// selection, a hover highlight and picture expand buttons. Used as a page list.
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtWidgets/QTreeWidget>
#include <map>
#include <memory>

class CTreeCtrlBT : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 25;
    static constexpr int kImageGap = 4;

    // How one row is painted.
    enum class RowFill { None, Banner, Selection, Hover };
    struct RowLook {
        RowFill fill = RowFill::None;
        bool groupRow = false;  // draws an expand button
        bool bold = false;
        QColor text;
    };
    static RowLook LookOfRow(bool hasChildren, bool hasParent, bool selected, bool hovered, bool styledHighlight);

    explicit CTreeCtrlBT(QWidget* parent = nullptr);
    ~CTreeCtrlBT() override;

    // Both pictures must load and be of one size, else no buttons are drawn.
    bool SetExpandBitmaps(const QString& collapsedPath, const QString& expandedPath, QRgb maskColour);
    bool SetExpandImages(const QImage& collapsed, const QImage& expanded, QRgb maskColour);
    bool HasExpandButtons() const { return !m_buttons[0].isNull(); }

    // Appends text under parent (null: top level). With a file at picturePath the item gets the
    // picture; a file that exists but does not load leaves the item without data and returns null.
    QTreeWidgetItem* InsertItemWithImage(QTreeWidgetItem* parent, const QString& text, const QString& picturePath,
                                         QColor colour, quintptr itemData);

    bool m_bShowSeparators = true;
    bool m_bStyledHighlight = true;
    QTreeWidgetItem* HoverItem() const { return m_hoverItem; }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct tagItemMsg {
        QImage bitmap;
        QColor colour = Qt::white;
    };

    std::map<const QTreeWidgetItem*, std::unique_ptr<tagItemMsg>> m_items;
    QImage m_buttons[2];
    QFont m_boldFont;
    QFont m_normalFont;
    QTreeWidgetItem* m_hoverItem = nullptr;
};
