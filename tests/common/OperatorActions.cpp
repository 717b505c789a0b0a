/*
 * Acts on the program's widgets as a person at the screen could, and records a test failure and
 * returns false where that person could not. Clicks, presses and drags first ask WhyUnreachable
 * through Reachable, then activate the window and send their events; item actions turn the item
 * into a point of the view's viewport and go on as widget actions. A menu or message box may hold
 * the call that opens it, so the answer is queued on a timer with QueueStep before that call, and
 * StepDone waits for its outcome.
 */
#include "common/OperatorActions.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtGui/QAction>
#include <gtest/gtest.h>

#include "common/WaitFor.h"

namespace Operator {
namespace {

// kMiddle is a marker and not a place: it becomes the widget's centre, while other points pass
// through unchanged.
QPoint Aim(const QWidget* widget, QPoint point) { return point == kMiddle ? widget->rect().center() : point; }

// Returns false so that a caller can report and give up in one return statement. ADD_FAILURE does
// not end the test, so the caller has to look at the result.
bool Fail(const QString& message) {
    ADD_FAILURE() << message.toStdString();
    return false;
}

// The operator's click lands on a window that is then the active one (menus stay as they are).
void Activate(QWidget* widget) {
    QWidget* window = widget->window();
    if (QApplication::activePopupWidget() || QApplication::activeWindow() == window) return;
    window->activateWindow();
    // Gives the activation a chance to be handled before the click; it does not wait until the
    // window is active.
    QApplication::processEvents();
}

bool Reachable(const QWidget* widget, QPoint point) {
    const QString why = WhyUnreachable(widget, point);
    return why.isEmpty() || Fail(why);
}

// Goes straight to the widget, whatever lies under the point, which lets a drag keep feeding the
// widget it began on. button is the one that changed and held those still down: a drag's move has
// no button and left held, its release has left and none held.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, point, widget->mapToGlobal(point), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Where in the view the item is, scrolled into view first; fails when it cannot be shown.
bool ItemPoint(QAbstractItemView* view, const QModelIndex& index, QPoint* point) {
    if (!view || !index.isValid()) return Fail(QStringLiteral("no such item in %1").arg(Describe(view)));
    if (const auto* tree = qobject_cast<const QTreeView*>(view))
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            if (!tree->isExpanded(up))
                return Fail(QStringLiteral("the item \"%1\" of %2 is inside the collapsed branch \"%3\"")
                                .arg(index.data().toString(), Describe(view), up.data().toString()));
    if (view->isVisible()) view->scrollTo(index);
    // Taken after the scrolling, because it is relative to the viewport and shifts with it. The
    // point lies at most 12 pixels in: a cell from x 40 that is 200 wide is aimed at x 52, one 10
    // wide at x 45.
    const QRect rect = view->visualRect(index);
    if (rect.isEmpty())
        return Fail(QStringLiteral("the item \"%1\" of %2 is not shown").arg(index.data().toString(), Describe(view)));
    // Near the start of the text rather than the middle of a wide column, where the text is.
    *point = QPoint(rect.left() + qMin(rect.width() / 2, 12), rect.center().y());
    return true;
}

// Column 0 stands for the whole row. Null gives an invalid index, which ItemPoint reports as a
// missing item.
QModelIndex IndexOf(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!tree || !item) return {};
    return tree->indexFromItem(item, 0);
}

// The open menu of the program, the newest when one opened from another.
QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Whether the window is the modal one or belongs to it (its menus and lists, other windows of it).
bool Inside(const QWidget* window, const QWidget* modal) {
    // parentWidget also leads from a window to the window that owns it, so a dialog opened from
    // the modal one counts as inside.
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == modal) return true;
    return false;
}

// Drops the "&" that marks a shortcut letter, so "&Open" is found as "Open". Texts are compared
// and listed in this form, and callers have to name them without "&".
QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

QStringList VisibleItems(const QMenu& menu) {
    QStringList items;
    for (const QAction* action : menu.actions())
        if (action->isVisible() && !action->isSeparator()) items << Plain(action->text());
    return items;
}

}  // namespace

// Takes null as well, so a failure can be worded even when the widget was not found. The text is
// read as a property by name, which serves labels, buttons and line edits alike.
QString Describe(const QWidget* widget) {
    if (!widget) return QStringLiteral("(no widget)");
    QString text = QStringLiteral("%1").arg(QLatin1String(widget->metaObject()->className()));
    if (!widget->objectName().isEmpty()) text += QStringLiteral(" \"%1\"").arg(widget->objectName());
    const QVariant shown = widget->property("text");
    if (shown.isValid() && !shown.toString().isEmpty()) text += QStringLiteral(" reading \"%1\"").arg(shown.toString());
    const QWidget* window = widget->window();
    if (window && window != widget) {
        text += QStringLiteral(" in %1").arg(QLatin1String(window->metaObject()->className()));
        if (!window->windowTitle().isEmpty()) text += QStringLiteral(" \"%1\"").arg(window->windowTitle());
    }
    return text;
}

// Returns the first obstacle it meets, or an empty string when there is none. The widget's own
// state is asked before its surroundings, so a hidden widget is reported as hidden and not as
// covered by what shows in its place.
QString WhyUnreachable(const QWidget* widget, QPoint point) {
    if (!widget) return QStringLiteral("there is no widget to act on");
    const QString name = Describe(widget);
    point = Aim(widget, point);
    if (!widget->isVisible()) return name + QStringLiteral(" is hidden");
    if (!widget->isEnabled()) return name + QStringLiteral(" is disabled");
    if (!widget->rect().contains(point))
        return QStringLiteral("(%1,%2) is outside %3").arg(point.x()).arg(point.y()).arg(name);
    // Each parent cuts its children off at its edges, the window last.
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (!w->rect().contains(widget->mapTo(w, point)))
            return name + QStringLiteral(" is cut off there by %1").arg(Describe(w));
    const QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, point);
    // Finds the innermost visible child at the point, or null over the bare window. A hit on a
    // descendant is accepted: the line edit inside an editable combo box does not cover the box.
    const QWidget* hit = window->childAt(inWindow);
    if (!hit) hit = window;
    if (hit != widget && !widget->isAncestorOf(hit)) return name + QStringLiteral(" is covered by ") + Describe(hit);
    // While a popup is open, only widgets in the popup's own window pass. A modal window is less
    // strict and also lets through the windows that belong to it.
    if (const QWidget* popup = QApplication::activePopupWidget(); popup && popup != window)
        return name + QStringLiteral(" is behind the open menu ") + Describe(popup);
    if (const QWidget* modal = QApplication::activeModalWidget(); modal && !Inside(window, modal))
        return name + QStringLiteral(" is blocked by the modal window ") + Describe(modal);
    return {};
}

// True means that the click was sent, not that the widget did anything with it; callers that need
// the effect check it themselves.
bool Click(QWidget* widget, QPoint point, Qt::KeyboardModifiers modifiers) {
    if (!Reachable(widget, point)) return false;
    point = Aim(widget, point);
    Activate(widget);
    QTest::mouseClick(widget, Qt::LeftButton, modifiers, point);
    return true;
}

bool DoubleClick(QWidget* widget, QPoint point) {
    if (!Reachable(widget, point)) return false;
    point = Aim(widget, point);
    Activate(widget);
    // What the window system sends for a double click: press, release, double click, release.
    QPointer<QWidget> target(widget);
    // Any of these events may delete the widget, for instance by closing its window, so the
    // guarded pointer is asked again before each following one.
    QTest::mousePress(widget, Qt::LeftButton, {}, point);
    if (target) QTest::mouseRelease(target, Qt::LeftButton, {}, point);
    if (target) QTest::mouseDClick(target, Qt::LeftButton, {}, point);
    if (target) QTest::mouseRelease(target, Qt::LeftButton, {}, point);
    return true;
}

bool RightClick(QWidget* widget, QPoint point) {
    if (!Reachable(widget, point)) return false;
    point = Aim(widget, point);
    Activate(widget);
    QPointer<QWidget> target(widget);
    QTest::mousePress(widget, Qt::RightButton, {}, point);
    // On this desktop the context menu is asked for on the press; it goes up the parents until taken.
    if (target) {
        // A handler that runs its menu with exec holds this call until the menu closes. The choice
        // from the menu must therefore be queued beforehand, as ChooseMenuItem does.
        QContextMenuEvent request(QContextMenuEvent::Mouse, point, target->mapToGlobal(point), Qt::NoModifier);
        QApplication::sendEvent(target, &request);
    }
    if (target) QTest::mouseRelease(target, Qt::RightButton, {}, point);
    return true;
}

// Leaves the left button down; the caller ends the press with Release.
bool Press(QWidget* widget, QPoint point) {
    if (!Reachable(widget, point)) return false;
    Activate(widget);
    QTest::mousePress(widget, Qt::LeftButton, {}, Aim(widget, point));
    return true;
}

// Does not ask whether the point can be reached: a widget keeps the mouse while it is pressed, so
// letting go counts outside it or under another widget too.
bool Release(QWidget* widget, QPoint point) {
    if (!widget) return Fail(QStringLiteral("there is no widget to let go on"));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, Aim(widget, point));
    return true;
}

bool Drag(QWidget* from, QPoint fromPoint, QWidget* to, QPoint toPoint) {
    // Both ends are checked before the press, so a drag that could not arrive does not begin.
    if (!Reachable(from, fromPoint) || !Reachable(to, toPoint)) return false;
    fromPoint = Aim(from, fromPoint);
    toPoint = Aim(to, toPoint);
    Activate(from);
    // The widget pressed on keeps the mouse until the release, as with a real mouse.
    QPointer<QWidget> grabber(from);
    QTest::mousePress(from, Qt::LeftButton, {}, fromPoint);
    const QPoint start = from->mapToGlobal(fromPoint), end = to->mapToGlobal(toPoint);
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps && grabber; ++step) {
        // Multiplied before it is divided, so that the last step lands exactly on the end. An
        // offset of 20 divided first would round to 3 a step and finish at 24. The path is global
        // and mapped back at each step, which keeps it right if the grabber moves.
        const QPoint global = start + (end - start) * step / kSteps;
        QTest::qWait(20);  // a hand takes its time: a drag of 8 steps lasts about 160 ms
        if (grabber) SendMouse(grabber, QEvent::MouseMove, grabber->mapFromGlobal(global), Qt::NoButton, Qt::LeftButton);
    }
    if (grabber) SendMouse(grabber, QEvent::MouseButtonRelease, grabber->mapFromGlobal(end), Qt::LeftButton, Qt::NoButton);
    // Handles what the release has posted before the caller looks at the result.
    QApplication::processEvents();
    return true;
}

// The viewport is the child of an item view that shows the rows and gets their mouse events, and
// ItemPoint measures from its corner. ItemPoint has to succeed first, as it fills in the point.
bool ClickItem(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers) {
    QPoint point;
    return ItemPoint(view, index, &point) && Click(view->viewport(), point, modifiers);
}

bool DoubleClickItem(QAbstractItemView* view, const QModelIndex& index) {
    QPoint point;
    return ItemPoint(view, index, &point) && DoubleClick(view->viewport(), point);
}

bool RightClickItem(QAbstractItemView* view, const QModelIndex& index) {
    QPoint point;
    return ItemPoint(view, index, &point) && RightClick(view->viewport(), point);
}

bool ClickItem(QTreeWidget* tree, QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers) {
    return ClickItem(tree, IndexOf(tree, item), modifiers);
}

bool DoubleClickItem(QTreeWidget* tree, QTreeWidgetItem* item) { return DoubleClickItem(tree, IndexOf(tree, item)); }

bool RightClickItem(QTreeWidget* tree, QTreeWidgetItem* item) { return RightClickItem(tree, IndexOf(tree, item)); }

bool ExpandItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!tree || !item) return Fail(QStringLiteral("no item to open in %1").arg(Describe(tree)));
    // ItemPoint refuses an item inside a collapsed branch, so a closed parent is opened first, and
    // its own closed parent before it through the recursion.
    if (item->parent() && !item->parent()->isExpanded() && !ExpandItem(tree, item->parent())) return false;
    // A click on the arrow of an open item would close it.
    if (item->isExpanded()) return true;
    QPoint point;
    // Called for its checks and its scrolling; the click goes to the arrow and not to this point.
    if (!ItemPoint(tree, IndexOf(tree, item), &point)) return false;
    const QRect row = tree->visualItemRect(item);
    // The item's rectangle begins right of its arrow, which sits in a strip one indentation wide:
    // with a row from x 40 and an indentation of 20 the click lands at x 30.
    if (!Click(tree->viewport(), QPoint(row.left() - tree->indentation() / 2, row.center().y()))) return false;
    return item->isExpanded() || Fail(QStringLiteral("a click on the arrow of \"%1\" in %2 did not open it")
                                          .arg(item->text(0), Describe(tree)));
}

// Clicks the box and leaves it to the caller to check the new state, which the program may refuse
// or change.
bool ToggleCheck(QTreeWidget* tree, QTreeWidgetItem* item) {
    QPoint point;
    const QModelIndex index = IndexOf(tree, item);
    if (!ItemPoint(tree, index, &point)) return false;
    // The box where the style draws it in the item's cell.
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.rect = tree->visualRect(index);
    // Without this flag the style lays the cell out with no check box, and there would be no
    // rectangle to aim at.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    return Click(tree->viewport(), box.center());
}

bool DragItem(QTreeWidget* tree, QTreeWidgetItem* item, QWidget* to, QPoint toPoint) {
    QPoint point;
    return ItemPoint(tree, IndexOf(tree, item), &point) && Drag(tree->viewport(), point, to, toPoint);
}

// Searches column 0 of the whole tree, collapsed branches included, and takes the first of several
// equal texts. A missing item gives null without a failure; the item actions report it when they
// are handed the null.
QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& text) {
    if (!tree) return nullptr;
    const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

bool ClickAction(QAction* action) {
    if (!action) return Fail(QStringLiteral("there is no action to click"));
    // An action may be shown in several places; the first visible tool button that carries it is
    // used. If that button is disabled or covered, Click fails and names the reason.
    for (QObject* object : action->associatedObjects())
        if (auto* button = qobject_cast<QToolButton*>(object); button && button->isVisible()) return Click(button);
    return Fail(QStringLiteral("no shown button carries the action \"%1\"").arg(action->text()));
}

bool CloseWithTitleBar(QWidget* window) {
    if (!Reachable(window, kMiddle)) return false;
    if (!window->isWindow() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return Fail(Describe(window) + QStringLiteral(" has no title bar to close it with"));
    // Sends the window a close event, as its title bar button does. The window may refuse it, and
    // the result is still true.
    window->close();
    return true;
}

// Texts passed on the way are collected, so that the failure can list what the window does show.
// Null comes back only after that failure is recorded, and callers need no message of their own.
QAbstractButton* ButtonReading(QWidget* window, const QString& text) {
    QStringList buttons;
    if (window) {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) continue;
            if (Plain(button->text()) == text) return button;
            if (!button->text().isEmpty()) buttons << Plain(button->text());
        }
    }
    Fail(QStringLiteral("%1 shows no button \"%2\"; it shows \"%3\"")
             .arg(Describe(window), text, buttons.join(QStringLiteral("\", \""))));
    return nullptr;
}

bool ClickButton(QWidget* window, const QString& text) {
    QAbstractButton* button = ButtonReading(window, text);
    return button && Click(button);
}

bool TypeInto(QWidget* field, const QString& text) {
    if (!Click(field)) return false;
    // QTest hands keys to the named widget whether it has the focus or not, so the focus is
    // checked here. The window's focusWidget is the one that gets keys once the window is active,
    // so this holds even if the desktop has not activated it yet.
    if (field->window()->focusWidget() != field)
        return Fail(Describe(field) + QStringLiteral(" takes no keyboard focus from a click"));
    // Selects the old content, which the first typed character then replaces. An empty text types
    // no character, so Delete has to clear the selection.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
    return true;
}

// Does not click, so the widget must already have the focus, from TypeInto or the program itself.
bool PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (!Reachable(widget, kMiddle)) return false;
    if (widget->window()->focusWidget() != widget)
        return Fail(Describe(widget) + QStringLiteral(" does not have the keyboard focus; ") +
                    Describe(widget->window()->focusWidget()) + QStringLiteral(" has"));
    QTest::keyClick(widget, key, modifiers);
    return true;
}

bool PressKeyIn(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (!Reachable(window, kMiddle)) return false;
    QWidget* focus = window->focusWidget();
    // The key goes to the child with the focus, from where an unused key travels up its parents;
    // with no visible focus widget the window gets it directly.
    QTest::keyClick(focus && focus->isVisible() ? focus : window, key, modifiers);
    return true;
}

namespace {

// Opens the combo box's list with a click; the row of the entry that reads text, or -1 after a
// failure that names the entries there are.
int OpenComboListAt(QComboBox* combo, const QString& text) {
    if (!Click(combo)) return -1;
    QAbstractItemView* list = combo->view();
    if (!WaitFor([&] { return list->isVisible(); }, 5000)) {
        Fail(Describe(combo) + QStringLiteral(" opened no list"));
        return -1;
    }
    // Of several entries with the same text the first is taken.
    const int row = combo->findText(text);
    if (row < 0) {
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
        // Closed before failing, since an open list would put the widgets behind it out of reach
        // for the rest of the test.
        combo->hidePopup();
        Fail(QStringLiteral("%1 has no entry \"%2\"; it has: %3").arg(Describe(combo), text, entries.join(", ")));
    }
    return row;
}

// Clicks the entry at row of the open list; true when the clicks landed.
bool ClickOpenComboEntry(QComboBox* combo, int row) {
    QAbstractItemView* list = combo->view();
    // A list opened by a press ignores releases for a double-click time (a coarse timer, so a little
    // longer), so that the release of the opening click picks nothing; the operator's next click
    // comes later than that, and clicks again when the list is still open.
    const QModelIndex entry = combo->model()->index(row, combo->modelColumn(), combo->rootModelIndex());
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    // On a busy desktop the window manager may still be settling the focus on a window just shown
    // and take the list away meanwhile: the operator sees it gone and opens it again.
    for (int reopen = 0; !list->isVisible() && reopen < 2; ++reopen) {
        if (!Click(combo)) return false;
        if (!WaitFor([&] { return list->isVisible(); }, 5000))
            return Fail(Describe(combo) + QStringLiteral(" opened no list"));
        // A list opened anew ignores releases for a double-click time again.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }
    // Tells only that the click was sent; whether the entry was taken is checked by the two
    // callers, each in its own way.
    bool chosen = ClickItem(list, entry);
    // Under a window manager the list closes a little after the click that chose; look again only
    // once the wait is over, or the next click would aim at a list that has just gone.
    for (int again = 0; chosen && again < 3; ++again) {
        QTest::qWait(100);
        if (!list->isVisible()) break;
        chosen = ClickItem(list, entry);
    }
    // After as many as four clicks a list that is still open is put away, so that it does not
    // stand before later actions.
    if (list->isVisible()) combo->hidePopup();
    return chosen;
}

QString NotChosen(QComboBox* combo, const QString& text) {
    return QStringLiteral("clicking \"%1\" in the list of %2 did not choose it").arg(text, Describe(combo));
}

}  // namespace

// For a combo box that keeps the choice: its current index must be the chosen row afterwards.
// Choosing the entry that is already current passes too.
bool ChooseComboEntry(QComboBox* combo, const QString& text) {
    const int row = OpenComboListAt(combo, text);
    if (row < 0) return false;
    const bool chosen = ClickOpenComboEntry(combo, row);
    if (chosen && combo->currentIndex() != row) return Fail(NotChosen(combo, text));
    return chosen;
}

// For a combo box whose handler may set another entry at once. The current index proves nothing
// there, so the activated signal, sent when a user picks an entry, is watched instead.
bool ChooseComboEntryThatMayBePutBack(QComboBox* combo, const QString& text) {
    int activated = -1;
    const QMetaObject::Connection watch =
        QObject::connect(combo, &QComboBox::activated, combo, [&activated](int row) { activated = row; });
    const int row = OpenComboListAt(combo, text);
    const bool chosen = row >= 0 && ClickOpenComboEntry(combo, row);
    // The handler writes to a local variable, so the connection must end before this function
    // returns.
    QObject::disconnect(watch);
    if (chosen && activated != row) return Fail(NotChosen(combo, text));
    return chosen;
}

// Tries the step every 20 ms from whichever event loop is running, including one that the caller's
// next call starts. The returned flag turns true only when the step succeeds. Past limitMs a
// failed try records a failure and closes the open popup, or else the modal window, so that a call
// waiting on it can return. The caller has to keep events running, as StepDone does.
std::shared_ptr<bool> QueueStep(std::function<bool()> step, const QString& what, int limitMs) {
    auto done = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    auto* started = new QElapsedTimer;
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, step, done, what, limitMs] {
        timer->stop();  // rests while the step runs: a step that waits in a loop of its own is not entered again
        if (step()) {
            *done = true;
        } else if (started->elapsed() > limitMs) {
            ADD_FAILURE() << "never shown: " << what.toStdString();
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            else if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        } else {
            timer->start(20);
            return;
        }
        // Reached once, after success or time-out, as the timer is stopped by then. The timer is
        // still delivering its signal here, so it may only be deleted later.
        delete started;
        timer->deleteLater();
    });
    timer->start(20);
    return done;
}

// Waits one second longer than the step may take, so that the step's own time-out comes first,
// with its message and its closing of what blocks. Pass the same limit as to QueueStep.
bool StepDone(const std::shared_ptr<bool>& done, const QString& what, int limitMs) {
    return WaitFor([&] { return *done; }, limitMs + 1000) || Fail(QStringLiteral("did not happen: ") + what);
}

namespace {

// Clicks one item of the open menu; the failure closes the menu.
bool ClickMenuItem(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (!action->isVisible() || action->isSeparator() || Plain(action->text()) != text) continue;
        // A click on a greyed item would choose nothing and leave the menu open, with the call
        // that opened it still waiting.
        if (!action->isEnabled()) {
            menu.close();
            return Fail(QStringLiteral("the menu item \"%1\" is greyed").arg(text));
        }
        const QPoint point = menu.actionGeometry(action).center();
        // Makes the item the current one before the click, as the pointer does on its way there.
        QTest::mouseMove(&menu, point);
        QTest::mouseClick(&menu, Qt::LeftButton, {}, point);
        return true;
    }
    const QString items = VisibleItems(menu).join(QStringLiteral("\", \""));
    menu.close();
    return Fail(QStringLiteral("the menu has no item \"%1\"; it has \"%2\"").arg(text, items));
}

}  // namespace

// Each tick that finds a new menu clicks the next entry of path. With "File" and "Recent", one
// tick clicks "File" and asks to be called again; a later one finds the submenu, clicks "Recent"
// and ends. shown receives the items of the first menu only, and path needs at least one entry.
bool ChooseMenuItem(const std::function<void()>& open, const QStringList& path, QStringList* shown) {
    const QString what = QStringLiteral("the menu to choose \"%1\" from").arg(path.join(QStringLiteral(" > ")));
    // The step works on copies of what it captures, so its outcome goes through a shared value
    // that the last line can read.
    auto failed = std::make_shared<bool>(false);
    auto next = std::make_shared<int>(0);
    QPointer<QMenu> previous;
    auto done = QueueStep(
        [=]() mutable {
            QMenu* menu = OpenMenu();
            // The same menu as before means that the submenu has not opened yet.
            if (!menu || !menu->isVisible() || menu == previous) return false;
            if (*next == 0 && shown) *shown = VisibleItems(*menu);
            previous = menu;
            const bool hasSubmenu = *next + 1 < path.size();
            if (!ClickMenuItem(*menu, path.at((*next)++))) {
                *failed = true;
                // ClickMenuItem has closed the menu it failed in, but the one that led to it may
                // still be up and would hold the call to open.
                if (QMenu* rest = OpenMenu()) rest->close();
                return true;
            }
            return !hasSubmenu;  // a submenu opens: wait for it
        },
        what);
    // Comes after the step is queued, because it may return only once the menu has closed.
    open();
    return StepDone(done, what) && !*failed;
}

// Reads the menu and leaves it with Escape, so nothing is chosen. An empty list can also mean that
// no menu came, which is then already recorded as a failure.
QStringList MenuItems(const std::function<void()>& open, QStringList* ticked) {
    QStringList items;
    auto done = QueueStep(
        [&items, ticked] {
            QMenu* menu = OpenMenu();
            if (!menu || !menu->isVisible()) return false;
            items = VisibleItems(*menu);
            if (ticked) {
                ticked->clear();
                for (const QAction* action : menu->actions())
                    if (action->isVisible() && action->isChecked()) *ticked << Plain(action->text());
            }
            QTest::keyClick(menu, Qt::Key_Escape);
            return true;
        },
        QStringLiteral("a menu"));
    open();
    StepDone(done, QStringLiteral("a menu"));
    return items;
}

// Prefers the modal window, the one an operator could act on; otherwise the last match in Qt's
// list is taken, whose order is not fixed. The name must include the namespace, and derived
// classes match as well.
QWidget* ShownWindow(const char* className) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->inherits(className) && modal->isVisible()) return modal;
    QWidget* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits(className)) found = window;
    return found;
}

// Acts only after a fatal failure, such as a failed ASSERT; those recorded by Fail are not fatal
// and leave the window open. A dialog is rejected, so that an exec waiting on it ends.
void CloseAfterFailure(QWidget* window) {
    if (!::testing::Test::HasFatalFailure() || !window || !window->isVisible()) return;
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

// The program's or the playback library's message box that shows, if one does.
static QWidget* ShownMessageBox() {
    QWidget* box = ShownWindow("MyMessageBoxDialog");
    return box ? box : ShownWindow("quaylet::MyMessageBoxDialog");
}

// The answer is queued before act runs, since act may not return while the box is open. The step
// ends with true even when the answer failed, to stop the polling, and failed carries the bad
// outcome to the last line.
bool AnswerMessageBox(const std::function<void()>& act, const QString& buttonText, QString* message) {
    const QString what = QStringLiteral("a message box to answer \"%1\"").arg(buttonText);
    auto failed = std::make_shared<bool>(false);
    auto done = QueueStep(
        [=] {
            QWidget* box = ShownMessageBox();
            if (!box) return false;
            if (message) {
                // Read before the click, which may close the box. Each label with text replaces
                // the one before, so message ends with the last.
                for (QObject* child : box->findChildren<QLabel*>())
                    if (const QString text = child->property("text").toString(); !text.isEmpty()) *message = text;
            }
            if (QAbstractButton* button = ButtonReading(box, buttonText)) {
                *failed = !Click(button);
                return true;
            }
            *failed = true;
            // Without the wanted button the box would stay open and could hold act, so it is
            // rejected. The cast relies on both message box classes being dialogs.
            static_cast<QDialog*>(box)->reject();
            return true;
        },
        what);
    act();
    return StepDone(done, what) && !*failed;
}

}  // namespace Operator
