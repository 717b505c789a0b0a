#pragma once
// What an operator does with the program's own popups while they are open: choose an item of the
// open menu with the keyboard, or act on the modal dialog that came up. Each helper is armed before
// the click that opens the popup; it waits on the user-interface thread (inside the popup's own
// event loop) until the popup is there, acts once, and gives up after a few seconds so that a
// popup that never opens fails the test instead of leaving a timer behind.
#include "Style/CMyMenu.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace popup {

constexpr int kPollMs = 10;
constexpr int kGiveUpPolls = 500;

// Polls until act returns true or the time is up; the flag returned tells whether it acted.
inline std::shared_ptr<bool> WhenReady(std::function<bool()> act) {
    auto* timer = new QTimer;
    auto polls = std::make_shared<int>(0);
    auto acted = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, act, polls, acted] {
        timer->stop();
        if (act()) *acted = true;
        if (*acted || ++*polls > kGiveUpPolls) {
            timer->deleteLater();
            return;
        }
        timer->start(kPollMs);
    });
    timer->start(kPollMs);
    return acted;
}

// The texts of the items of a menu that an operator sees, in order.
inline QStringList VisibleItems(const QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator()) texts << action->text();
    return texts;
}

// On the program's own menu (a CMyMenu) once it opens: Down until the item with the text is
// highlighted, then Return; an empty text closes the menu with Escape. offered gets the items shown.
inline std::shared_ptr<bool> ChooseFromMenu(const QString& text, QStringList* offered = nullptr) {
    return WhenReady([text, offered] {
        auto* menu = qobject_cast<CMyMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return false;
        if (offered) *offered = VisibleItems(menu);
        if (text.isEmpty()) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return true;
        }
        for (int step = 0; step <= menu->actions().size(); ++step) {
            QTest::keyClick(menu, Qt::Key_Down);
            if (menu->activeAction() && menu->activeAction()->text() == text) {
                QTest::keyClick(menu, Qt::Key_Return);
                return true;
            }
        }
        ADD_FAILURE() << "the menu offers no item " << text.toStdString();
        QTest::keyClick(menu, Qt::Key_Escape);
        return true;
    });
}

// Acts on the modal dialog of type Dialog once it is the active modal window.
template <class Dialog>
std::shared_ptr<bool> OnModal(std::function<void(Dialog*)> act) {
    return WhenReady([act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return false;
        act(dialog);
        return true;
    });
}

// A click on a widget the operator can reach: shown and enabled, once what is on its way to the
// screen has arrived (a window activated while a menu is open would close the menu).
inline void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint()) {
    ASSERT_TRUE(widget);
    QApplication::processEvents();
    ASSERT_TRUE(widget->isVisible()) << widget->metaObject()->className();
    ASSERT_TRUE(widget->isEnabled()) << widget->metaObject()->className();
    ASSERT_FALSE(widget->rect().isEmpty()) << widget->metaObject()->className();
    QTest::mouseClick(widget, button, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
}

// Replaces the text of a line edit as an operator does: select all, type.
inline void TypeInto(QWidget* edit, const QString& text) {
    ASSERT_TRUE(edit && edit->isVisible() && edit->isEnabled());
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

}  // namespace popup
