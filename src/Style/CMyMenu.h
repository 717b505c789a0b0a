#pragma once
// The owner-drawn popup menu of every context and drop-down menu: blue body, white text, a skin
// image as the left gutter, a light-blue box under the mouse, a check image and thin separators.
// Each item's look comes from a MenuItemData record that the caller owns and keeps alive until
// the menu has closed.
#include <QtWidgets/QMenu>

class MenuItemData {
public:
    virtual ~MenuItemData() = default;
    QString text;
    int type = 1;  // 1 normal item, 0 separator, -1 an item of no size
};

constexpr unsigned MF_STRING = 0x0;
constexpr unsigned MF_GRAYED = 0x1;
constexpr unsigned MF_DISABLED = 0x2;
constexpr unsigned MF_CHECKED = 0x8;
constexpr unsigned MF_OWNERDRAW = 0x100;
constexpr unsigned MF_SEPARATOR = 0x800;
constexpr unsigned TPM_LEFTALIGN = 0x0;
constexpr unsigned TPM_RIGHTBUTTON = 0x2;
constexpr unsigned TPM_CENTERALIGN = 0x4;
constexpr unsigned TPM_RIGHTALIGN = 0x8;
constexpr unsigned TPM_TOPALIGN = 0x0;
constexpr unsigned TPM_VCENTERALIGN = 0x10;
constexpr unsigned TPM_BOTTOMALIGN = 0x20;
constexpr unsigned TPM_NONOTIFY = 0x80;
constexpr unsigned TPM_RETURNCMD = 0x100;
// The command message a menu sends its owner when the choice is not returned.
constexpr unsigned WM_COMMAND = 0x0111;

// Where a menu of the given size opens so that the point is at its left, centre or right edge
// and at its top, middle or bottom, as the alignment flags ask.
QPoint AlignedMenuPosition(unsigned flags, const QPoint& screenPos, const QSize& menuSize);

class CMyMenu : public QMenu {
    Q_OBJECT
public:
    CMyMenu(int itemWidth, int itemHeight, QWidget* parent = nullptr);
    ~CMyMenu() override;

    // Kept so callers read as they always have; a Qt menu exists from construction.
    bool CreatePopupMenu() { return true; }
    // Adds an item drawn from data (not owned). MF_GRAYED/MF_DISABLED make it unavailable,
    // MF_CHECKED ticks it. The command identifier is what TrackPopupMenu returns for it.
    QAction* AppendMenu(unsigned flags, int commandId, MenuItemData* data);
    // Shows the menu at a screen point, aligned there as the flags ask, until the operator chooses
    // or dismisses it; an owner given is the window the menu belongs to while it shows. With
    // TPM_RETURNCMD the chosen command is returned (0 when none); without it the command goes to
    // the owner as a posted WM_COMMAND (wParam the command) and the result is 1 when one was
    // chosen. Unless TPM_NONOTIFY is given the choice is also announced through commandChosen.
    int TrackPopupMenu(unsigned flags, const QPoint& screenPos, QWidget* owner = nullptr);

    // The item sizes and the painting, open so that the look can be checked without a screen.
    QSize MeasureItem(const MenuItemData* data) const;
    // An item that opens a submenu carries a small arrow at its right end.
    void DrawItem(QPainter& painter, const QRect& rect, const MenuItemData* data, bool selected, bool disabled,
                  bool checked, bool hasSubmenu = false) const;
    int GutterWidth() const { return m_gutter.width(); }
    int ItemWidth() const { return m_itemWidth; }
    int ItemHeight() const { return m_itemHeight; }

signals:
    void commandChosen(int commandId);

private:
    QImage m_gutter;
    QImage m_check;
    int m_itemWidth;
    int m_itemHeight;
};
