/*
 * Runs a popup menu whose items are measured and drawn by the menu itself. AppendMenu stores the
 * address of the caller's record in each action; the style installed by the constructor receives
 * Qt's size and paint requests and passes them to MeasureItem and DrawItem. TrackPopupMenu places
 * the menu, waits for it to close and hands on the chosen command. The records are read again
 * while the menu paints, so they must stay alive until it has closed.
 */
#include "CMyMenu.h"

#include "Style/ColorRef.h"
#include "Style/SkinPaths.h"
#include "platform/Messages.h"

#include <QtCore/QPointer>

#include <QtGui/QPainter>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleOption>

namespace {

// Gets back the record address that AppendMenu stored as an integer. A null action, or one without
// data, gives null, which callers have to handle.
const MenuItemData* itemData(const QAction* action) {
    return action ? reinterpret_cast<const MenuItemData*>(action->data().value<quintptr>()) : nullptr;
}

// Routes Qt's measuring and painting of menu items to the menu, which draws them as the skin
// wants; the menu frame itself takes no room.
class MenuItemStyle : public QProxyStyle {
public:
    explicit MenuItemStyle(CMyMenu* menu) : m_menu(menu) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth: return 0;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type != CT_MenuItem) return QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // The style option does not say which action it belongs to, so a temporary record is built
        // from the option's own text and kind.
        MenuItemData probe;
        probe.type = item && item->menuItemType == QStyleOptionMenuItem::Separator ? 0 : 1;
        probe.text = item ? item->text : QString();  // a longer text widens the menu
        return m_menu->MeasureItem(&probe);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelMenu || element == PE_FrameMenu) {
            painter->fillRect(option->rect, ColorFromRef(RGBRef(0, 134, 223)));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The action is looked up by the middle of the rectangle being painted. If it has no
        // record, the fallback filled from the style option is drawn instead.
        const MenuItemData* data = itemData(m_menu->actionAt(option->rect.center()));
        MenuItemData fallback;
        fallback.text = item->text;
        fallback.type = item->menuItemType == QStyleOptionMenuItem::Separator ? 0 : 1;
        m_menu->DrawItem(*painter, option->rect, data ? data : &fallback, option->state & State_Selected,
                         !(option->state & State_Enabled), item->checked,
                         item->menuItemType == QStyleOptionMenuItem::SubMenu);
    }

private:
    CMyMenu* m_menu;
};

}  // namespace

CMyMenu::CMyMenu(int itemWidth, int itemHeight, QWidget* parent)
    : QMenu(parent),
      m_gutter(SkinFile(QStringLiteral("MenuBK.bmp"))),
      m_check(SkinFile(QStringLiteral("MenuCheck.bmp"))),
      m_itemWidth(itemWidth),
      m_itemHeight(itemHeight) {
    auto* style = new MenuItemStyle(this);
    // QWidget::setStyle does not take ownership; as a child of the menu the style is deleted with
    // it.
    style->setParent(this);
    setStyle(style);
}

CMyMenu::~CMyMenu() = default;

QAction* CMyMenu::AppendMenu(unsigned flags, int commandId, MenuItemData* data) {
    QAction* action = nullptr;
    // A record of type 0 makes a separator even without MF_SEPARATOR.
    if ((flags & MF_SEPARATOR) || (data && data->type == 0)) {
        action = addSeparator();
    } else {
        action = addAction(data ? data->text : QString());
    }
    // Only the address is kept; nothing here deletes the record.
    action->setData(QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    action->setProperty("commandId", commandId);
    action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    if (flags & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    if (data && data->type == -1) action->setVisible(false);  // takes no room in the menu
    return action;
}

// Moves the point by the menu's size or half of it. For a menu of 80 x 40 at (100, 50), right and
// bottom alignment give (20, 10). Where both flags of one axis are set, right wins over centre and
// bottom over vertical centre.
QPoint AlignedMenuPosition(unsigned flags, const QPoint& screenPos, const QSize& menuSize) {
    QPoint pos = screenPos;
    if (flags & TPM_RIGHTALIGN)
        pos.rx() -= menuSize.width();
    else if (flags & TPM_CENTERALIGN)
        pos.rx() -= menuSize.width() / 2;
    if (flags & TPM_BOTTOMALIGN)
        pos.ry() -= menuSize.height();
    else if (flags & TPM_VCENTERALIGN)
        pos.ry() -= menuSize.height() / 2;
    return pos;
}

int CMyMenu::TrackPopupMenu(unsigned flags, const QPoint& screenPos, QWidget* owner) {
    // A menu built without a parent belongs to its owner while it shows: it stays with the
    // owner's window and goes when that window does.
    if (owner && !parentWidget()) setParent(owner, windowFlags());
    // exec runs its own event loop, in which the owner may be destroyed; the guarded pointer then
    // turns null and nothing is posted.
    QPointer<QWidget> target(owner);
    // Applies style and font before sizeHint is asked, since the alignment depends on the final
    // size.
    ensurePolished();
    QAction* chosen = exec(AlignedMenuPosition(flags, screenPos, sizeHint()));
    // An identifier of 0 cannot be told from a dismissed menu, so commands that matter need
    // another number.
    const int id = chosen ? chosen->property("commandId").toInt() : 0;
    // Comes before the TPM_RETURNCMD exit, so the signal is also sent when the command is
    // returned.
    if (id != 0 && !(flags & TPM_NONOTIFY)) emit commandChosen(id);
    if (flags & TPM_RETURNCMD) return id;
    if (id != 0 && target) PostMsg(target, WM_COMMAND, WPARAM(id), 0);
    return id != 0 ? 1 : 0;
}

QSize CMyMenu::MeasureItem(const MenuItemData* data) const {
    if (!data) return QSize(m_itemWidth, m_itemHeight);
    switch (data->type) {
    case -1: return QSize(0, 0);
    case 0: return QSize(m_itemWidth, 4);
    default: {
        // A text longer than the item (a longer translation) widens the menu instead of being cut:
        // the text starts 13 pixels right of the gutter and keeps the submenu arrow's room free.
        const int needed = m_gutter.width() + 13 + QFontMetrics(font()).horizontalAdvance(data->text) + 12;
        // With a gutter of 24 and a text 100 pixels wide, 24 + 13 + 100 + 12 = 149 is needed; an
        // item width of 120 grows to 149, one of 200 stays.
        return QSize(qMax(m_itemWidth, needed), m_itemHeight);
    }
    }
}

void CMyMenu::DrawItem(QPainter& painter, const QRect& rect, const MenuItemData* data, bool selected, bool disabled,
                       bool checked, bool hasSubmenu) const {
    const QColor body = ColorFromRef(RGBRef(0, 134, 223));
    const int W = rect.width(), H = rect.height(), G = m_gutter.width();
    // The item is composed off screen and copied in one step; the size is kept to at least 1 x 1
    // so that the painter can begin.
    QImage buffer(qMax(1, W), qMax(1, H), QImage::Format_RGB32);
    QPainter p(&buffer);
    p.fillRect(buffer.rect(), body);
    if (!m_gutter.isNull()) p.drawImage(QPoint(0, 0), m_gutter);  // own size, cut at the item's edges
    if (checked && !m_check.isNull()) p.drawImage(QRect(2, 2, 14, 14), m_check);
    p.setFont(font());
    // Clears everything right of the gutter, including any part of the gutter's check image that
    // reaches past it.
    p.fillRect(QRect(G, 0, W - G, H), body);
    QRect text(QPoint(G + 1, 1), QPoint(W - 2, H - 2));  // (G+1, 1)-(W-1, H-1), right/bottom exclusive
    // Without a record the item is treated as a normal one with no text; type -1 gets the
    // background alone.
    const int type = data ? data->type : 1;
    if (type == 0) {
        // In a separator 4 pixels high the rectangle spans rows 1 to 2, so the line falls on row
        // (1 + 2 + 1) / 2 = 2.
        const int middle = (text.top() + text.bottom() + 1) / 2;
        p.setPen(QPen(ColorFromRef(RGBRef(197, 194, 184)), 1));
        p.drawLine(text.left(), middle, text.right(), middle);
    } else if (type == 1) {
        QColor ink = Qt::white;
        // Disabled wins over selected: such an item gets grey text and no highlight box.
        if (selected && !disabled) {
            p.setPen(QPen(ColorFromRef(RGBRef(49, 106, 197)), 1));
            p.setBrush(ColorFromRef(RGBRef(189, 203, 231)));
            // A one-pixel outline reaches one pixel beyond the given width and height, hence the
            // reduction.
            p.drawRect(text.adjusted(0, 0, -1, -1));
            ink = Qt::black;
        } else if (disabled) {
            ink = ColorFromRef(RGBRef(192, 192, 192));
        }
        // The text now starts at G + 13, the same offset MeasureItem counts; change the two
        // together.
        text.setLeft(text.left() + 12);
        p.setPen(ink);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, data ? data->text : QString());
        if (hasSubmenu) {
            // A right-pointing arrow, 4 pixels wide and 7 high, 6 pixels from the right end.
            const int tipX = W - 6, midY = H / 2;
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawPolygon(QPolygon({QPoint(tipX - 4, midY - 4), QPoint(tipX, midY), QPoint(tipX - 4, midY + 4)}));
        }
    }
    // The painter must finish before the buffer is copied out.
    p.end();
    painter.drawImage(rect.topLeft(), buffer);
}
