#pragma once
// What an operator can do to the program, and nothing more: click, double-click, right-click and
// drag on a widget or an item of a list or tree that is visible, enabled, not covered and inside
// its window; type into the field they clicked; choose an item of the menu that popped up, an entry
// of a combo box through its list, a button of a message box. An action on a widget the operator
// could not reach fails the test with the widget's class, name and text, and does nothing.
//
// Menus, message boxes and dialogs opened by a click run modal loops: the click returns only once
// they close. So the steps inside them are queued before the click and run from a timer inside the
// modal loop, the way an operator answers what shows up:
//
//   ASSERT_TRUE(ChooseMenuItem([&] { RightClickItem(tree, item); }, {"Delete"}));
//   ASSERT_TRUE(AnswerMessageBox([&] { Click(deleteButton); }, "Yes", &question));
//   ASSERT_TRUE(InDialog<TAddServerDlg>([&] { Click(addButton); }, [&](TAddServerDlg& add) { ... }));
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QAbstractItemView;
class QComboBox;
class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

namespace Operator {

// The point an action aims at when none is given: the middle of the widget.
inline constexpr QPoint kMiddle{-1, -1};
// How long a queued step waits for what it acts on before it fails and closes the modal loop.
inline constexpr int kShowLimitMs = 20000;

// The widget as a failure names it: class, object name, text and the window it is in.
QString Describe(const QWidget* widget);
// Why an operator could not click the point of the widget (hidden, disabled, outside it or its
// window, covered by another widget, behind a modal dialog or an open menu); empty when they can.
QString WhyUnreachable(const QWidget* widget, QPoint point = kMiddle);

// Each of these fails the test (and acts not) when the widget cannot be reached; true when it acted.
bool Click(QWidget* widget, QPoint point = kMiddle, Qt::KeyboardModifiers modifiers = {});
bool DoubleClick(QWidget* widget, QPoint point = kMiddle);
// A right button press, the context-menu request the window system sends with it, the release.
bool RightClick(QWidget* widget, QPoint point = kMiddle);
// The left button pressed and held on the widget, and let go (on the widget that took the press).
bool Press(QWidget* widget, QPoint point = kMiddle);
bool Release(QWidget* widget, QPoint point = kMiddle);
// Presses on one point, moves in steps with the button held, releases over the other point.
bool Drag(QWidget* from, QPoint fromPoint, QWidget* to, QPoint toPoint);

// Items of lists and trees: the item is scrolled into view (as the operator scrolls) but must be
// shown, that is not inside a collapsed branch.
bool ClickItem(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = {});
bool DoubleClickItem(QAbstractItemView* view, const QModelIndex& index);
bool RightClickItem(QAbstractItemView* view, const QModelIndex& index);
bool ClickItem(QTreeWidget* tree, QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers = {});
bool DoubleClickItem(QTreeWidget* tree, QTreeWidgetItem* item);
bool RightClickItem(QTreeWidget* tree, QTreeWidgetItem* item);
// Opens the item's branch, and the collapsed branches above it first, by clicking their arrows.
bool ExpandItem(QTreeWidget* tree, QTreeWidgetItem* item);
// Ticks or unticks the check box of a list row with a click on the box.
bool ToggleCheck(QTreeWidget* tree, QTreeWidgetItem* item);
bool DragItem(QTreeWidget* tree, QTreeWidgetItem* item, QWidget* to, QPoint toPoint = kMiddle);
// The item of the tree whose first column reads text (searched through collapsed branches too).
QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& text);

// Clicks the shown tool button of a tool bar that carries the action.
bool ClickAction(QAction* action);
// Closes a window with the close button of its title bar, which the window system draws: only a
// window with a frame has one.
bool CloseWithTitleBar(QWidget* window);

// The shown button of the window that reads text (the & of a shortcut aside); null, after a
// failure that names the buttons there are, when there is none.
QAbstractButton* ButtonReading(QWidget* window, const QString& text);
// Clicks the shown button of the window that reads text.
bool ClickButton(QWidget* window, const QString& text);

// Clicks the field, selects what it holds and types text over it, key by key.
bool TypeInto(QWidget* field, const QString& text);
// A key pressed while the widget has the keyboard focus of its window.
bool PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// A key pressed where the window's keyboard focus is (the window itself when nothing in it has
// it), as an operator leaves a dialog with Escape.
bool PressKeyIn(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// Opens the combo box's list with a click and clicks the entry that reads text.
bool ChooseComboEntry(QComboBox* combo, const QString& text);
// The same for a list whose owner may refuse the choice and put the earlier entry back at once:
// true when the click chose the entry, whatever the box shows after.
bool ChooseComboEntryThatMayBePutBack(QComboBox* combo, const QString& text);

// Runs the queued step on the UI thread every 20 ms, inside whatever modal loop runs then, until it
// returns true. Past the limit the test fails with `what` and the open menu or modal window is
// closed, so that the click that opened it returns. The returned flag turns true once the step did.
std::shared_ptr<bool> QueueStep(std::function<bool()> step, const QString& what, int limitMs = kShowLimitMs);
// Waits until a queued step has run; fails with `what` when it did not.
bool StepDone(const std::shared_ptr<bool>& done, const QString& what, int limitMs = kShowLimitMs);

// Runs open (the operator's action that pops a menu up), then in the menu that shows clicks the
// items of path one after the other (submenus first). A missing or greyed item fails the test and
// closes the menu. shown, when given, receives the texts of the first menu's visible items.
bool ChooseMenuItem(const std::function<void()>& open, const QStringList& path, QStringList* shown = nullptr);
// Runs open, then in the menu that shows only reads its visible items and closes it with Escape;
// ticked, when given, receives the items drawn with a tick.
QStringList MenuItems(const std::function<void()>& open, QStringList* ticked = nullptr);

// Runs act, then clicks the button that reads buttonText in the program's message box that shows;
// message, when given, receives the box's text. Message boxes show only where the test lets the
// program's boxes through (see RealMessageBoxes.h).
bool AnswerMessageBox(const std::function<void()>& act, const QString& buttonText, QString* message = nullptr);

// The visible top-level window of the given class that a modal loop runs for (the newest one).
QWidget* ShownWindow(const char* className);

// Runs open, then runs inside with the dialog of type D once it shows. inside acts as an operator
// (clicks, types, answers) and normally closes the dialog with one of its buttons; a dialog still
// open after a fatal failure in inside is rejected, so that the test goes on to report it.
template <typename D>
bool InDialog(const std::function<void()>& open, const std::function<void(D&)>& inside);

void CloseAfterFailure(QWidget* window);

template <typename D>
bool InDialog(const std::function<void()>& open, const std::function<void(D&)>& inside) {
    const QString what = QStringLiteral("the dialog %1").arg(QLatin1String(D::staticMetaObject.className()));
    auto done = QueueStep(
        [inside] {
            auto* dialog = qobject_cast<D*>(ShownWindow(D::staticMetaObject.className()));
            if (!dialog) return false;
            inside(*dialog);
            CloseAfterFailure(dialog);
            return true;
        },
        what);
    open();
    return StepDone(done, what);
}

}  // namespace Operator
