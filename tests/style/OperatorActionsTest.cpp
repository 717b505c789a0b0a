// The operator's actions the end-to-end tests use: they act only on what an operator can reach,
// and they reach the program's real menus, combo lists and message boxes.
#include "Style/CMyMenu.h"
#include "common/OperatorActions.h"
#include "common/TempDir.h"
#include "foundation/MyMessageBox.h"
#include "foundation/MyMessageBoxDialog.h"
#include "foundation/TextTable.h"
#include "platform/ProgramDir.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace Operator;

namespace {

// A window with one named button, shown and settled before a test uses it, because reachability
// depends on real geometry and visibility. The click counter tells a click that arrived from one
// that was refused.
struct Window : QWidget {
    Window() {
        resize(300, 200);
        button = new QPushButton(QStringLiteral("Go"), this);
        button->setObjectName(QStringLiteral("goButton"));
        button->setGeometry(10, 10, 80, 24);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        show();
        QApplication::processEvents();
    }
    QPushButton* button;
    int clicks = 0;
};

}  // namespace

TEST(OperatorActions, ActsOnlyOnWhatAnOperatorCanReach) {
    // spoil makes the button unreachable in one way, and why is a piece of the reason that must be
    // reported for it.
    struct Case {
        const char* name;
        std::function<void(Window&)> spoil;
        const char* why;  // empty: reachable
    };
    const Case cases[] = {
        {"shown", [](Window&) {}, ""},
        {"hidden", [](Window& w) { w.button->hide(); }, "is hidden"},
        {"disabled", [](Window& w) { w.button->setEnabled(false); }, "is disabled"},
        {"parent disabled", [](Window& w) { w.setEnabled(false); }, "is disabled"},
        {"past the window's edge", [](Window& w) { w.button->move(280, 10); }, "cut off"},
        {"under a sibling",
         [](Window& w) {
             // The cover is created after the button and so lies above it. It spans 120 by 50 from
             // the corner, which takes in the whole button at (10, 10) with its 80 by 24.
             auto* cover = new QLineEdit(&w);
             cover->setGeometry(0, 0, 120, 50);
             cover->show();
         },
         "covered by QLineEdit"},
        {"behind a modal window",
         [](Window& w) {
             auto* modal = new QDialog(&w);
             modal->setAttribute(Qt::WA_DeleteOnClose);
             modal->setModal(true);
             modal->show();
         },
         "blocked by the modal window QDialog"},
    };
    for (const Case& c : cases) {
        Window window;
        c.spoil(window);
        // Lets the change take effect before reachability is judged.
        QApplication::processEvents();
        const QString why = WhyUnreachable(window.button);
        if (!*c.why) {
            EXPECT_TRUE(why.isEmpty()) << c.name << ": " << why.toStdString();
            EXPECT_TRUE(Click(window.button));
            EXPECT_EQ(window.clicks, 1) << c.name;
            continue;
        }
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << c.name << ": " << why.toStdString();
        // The reason also identifies the widget by class, object name and text, so a failed
        // end-to-end test can be read without a debugger.
        EXPECT_TRUE(why.contains(QLatin1String("QPushButton \"goButton\" reading \"Go\""))) << why.toStdString();
        // The macro passes when the action records exactly one non-fatal failure containing the
        // text, so the action must report the trouble and return instead of aborting the test.
        EXPECT_NONFATAL_FAILURE(Click(window.button), "goButton");
        EXPECT_NONFATAL_FAILURE(DoubleClick(window.button), "goButton");
        EXPECT_NONFATAL_FAILURE(RightClick(window.button), "goButton");
        EXPECT_EQ(window.clicks, 0) << c.name;
        // An open modal window would block the next case's button as well, so it is closed before
        // the loop goes on.
        for (QWidget* modal : QApplication::topLevelWidgets())
            if (modal->isModal()) modal->close();
    }
}

TEST(OperatorActions, TreeItemsAreClickedWhereTheyShow) {
    QTreeWidget tree;
    tree.resize(200, 120);
    auto* area = new QTreeWidgetItem(&tree, {QStringLiteral("Yard")});
    auto* camera = new QTreeWidgetItem(area, {QStringLiteral("Gate camera")});
    // The fillers make the tree much taller than its 120 pixels, so the last item is out of sight
    // until the tree scrolls.
    for (int i = 0; i < 30; ++i) new QTreeWidgetItem(&tree, {QStringLiteral("Filler %1").arg(i)});
    QTreeWidgetItem* last = tree.topLevelItem(tree.topLevelItemCount() - 1);
    QStringList doubleClicked, menus;
    QObject::connect(&tree, &QTreeWidget::itemDoubleClicked, [&](QTreeWidgetItem* item) { doubleClicked << item->text(0); });
    // With this policy a right click raises the signal instead of a menu. Item views give its
    // position in viewport coordinates, which is what itemAt expects.
    tree.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&tree, &QWidget::customContextMenuRequested,
                     [&](QPoint at) { menus << tree.itemAt(at)->text(0); });
    tree.show();
    QApplication::processEvents();

    // An operator cannot see into a closed branch, so the action names that branch and leaves the
    // selection alone instead of opening it.
    EXPECT_NONFATAL_FAILURE(ClickItem(&tree, camera), "collapsed branch \"Yard\"");
    EXPECT_NE(tree.currentItem(), camera);
    area->setExpanded(true);
    EXPECT_TRUE(DoubleClickItem(&tree, camera));
    EXPECT_TRUE(ClickItem(&tree, last));  // scrolled to, as the operator scrolls
    EXPECT_EQ(tree.currentItem(), last);
    // The tree is scrolled to its end by now, so the camera has to be brought back into view
    // first.
    EXPECT_TRUE(RightClickItem(&tree, camera));
    // One entry in the list also shows that the refused click and the single clicks were not taken
    // for double clicks.
    EXPECT_EQ(doubleClicked, QStringList{"Gate camera"});
    EXPECT_EQ(menus, QStringList{"Gate camera"});
    EXPECT_EQ(ItemNamed(&tree, "Gate camera"), camera);
}

TEST(OperatorActions, DragHoldsTheButtonFromPressToRelease) {
    // Records where the press and the release arrive, and follows the pointer just while the left
    // button is held. A drag that moved without the button would leave lastGlobal unset.
    struct Pad : QWidget {
        void mousePressEvent(QMouseEvent* e) override { seen << QStringLiteral("press %1").arg(e->position().x()); }
        void mouseMoveEvent(QMouseEvent* e) override {
            if (e->buttons() & Qt::LeftButton) lastGlobal = e->globalPosition().toPoint();
        }
        void mouseReleaseEvent(QMouseEvent* e) override { seen << QStringLiteral("release %1").arg(e->position().x()); }
        QStringList seen;
        QPoint lastGlobal;
    };
    QWidget window;
    window.resize(400, 100);
    auto* pad = new Pad;
    auto* target = new QWidget;
    // Adding the widgets to this layout makes them children of the window, which then deletes
    // them.
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(pad);
    layout->addWidget(target);
    window.show();
    // On a desktop the window manager frames and places the window first; a drag before that
    // would start at one place and end at another.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(Drag(pad, QPoint(5, 5), target, QPoint(10, 10)));
    const QPoint end = target->mapToGlobal(QPoint(10, 10));
    EXPECT_EQ(pad->lastGlobal, end);
    // Qt sends the release to the widget that took the press, even with the pointer over another
    // one. It therefore arrives at the pad, in the pad's own coordinates, beyond its edge.
    EXPECT_EQ(pad->seen, (QStringList{"press 5", QStringLiteral("release %1").arg(pad->mapFromGlobal(end).x())}));
}

TEST(OperatorActions, TypesIntoTheFieldItClicked) {
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* field = new QLineEdit(QStringLiteral("old"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(other);
    layout->addWidget(field);
    window.show();
    QApplication::processEvents();
    // The typed text replaces "old" rather than being added to it, and an empty text, further
    // down, clears the field.
    ASSERT_TRUE(TypeInto(field, QStringLiteral("Gate DVR")));
    EXPECT_EQ(field->text(), "Gate DVR");
    EXPECT_EQ(other->text(), "");
    ASSERT_TRUE(TypeInto(field, QString()));
    EXPECT_EQ(field->text(), "");
    // Moves the focus to the other field, so that keys sent to a field that refuses focus would
    // have somewhere wrong to go. The action has to fail before it types.
    ASSERT_TRUE(TypeInto(other, QStringLiteral("elsewhere")));
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    EXPECT_NONFATAL_FAILURE(TypeInto(field, QStringLiteral("x")), "takes no keyboard focus");
}

TEST(OperatorActions, ChoosesFromTheProgramsMenu) {
    TempProgramDir noSkin;
    Window window;
    MenuItemData open, greyed, gone, separator;
    open.text = QStringLiteral("Open");
    greyed.text = QStringLiteral("Delete");
    gone.text = QStringLiteral("Hidden");
    gone.type = -1;
    separator.type = 0;
    int chosen = -1;
    QMenu* more = nullptr;
    // Each click builds a new menu and waits in TrackPopupMenu until it closes, so chosen is set
    // by the time the click returns.
    QObject::connect(window.button, &QPushButton::clicked, [&] {
        CMyMenu menu(150, 25);
        menu.AppendMenu(MF_OWNERDRAW, 11, &open);
        menu.AppendMenu(MF_OWNERDRAW | MF_SEPARATOR, 0, &separator);
        menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 12, &greyed);
        menu.AppendMenu(MF_OWNERDRAW, 13, &gone);
        more = menu.addMenu(QStringLiteral("More"));
        // A plain action carries its command id in this property, which is how an entry of the
        // submenu can be returned as 14.
        more->addAction(QStringLiteral("Properties"))->setProperty("commandId", 14);
        chosen = menu.TrackPopupMenu(TPM_RETURNCMD, window.button->mapToGlobal(QPoint(0, 30)), &window);
    });

    QStringList shown;
    ASSERT_TRUE(ChooseMenuItem([&] { Click(window.button); }, {"Open"}, &shown));
    EXPECT_EQ(chosen, 11);
    // The list holds what can be read in the menu: the greyed entry and the submenu's title are in
    // it, the separator and the hidden entry are not.
    EXPECT_EQ(shown, (QStringList{"Open", "Delete", "More"}));
    EXPECT_EQ(MenuItems([&] { Click(window.button); }), shown);
    // Listing the entries closes the menu without a choice, which TrackPopupMenu reports as 0.
    EXPECT_EQ(chosen, 0);

    // The names form a path: the first opens the submenu and the second is chosen inside it.
    ASSERT_TRUE(ChooseMenuItem([&] { Click(window.button); }, {"More", "Properties"}));
    EXPECT_EQ(chosen, 14);

    // A greyed or missing item fails and the menu closes, so the click that opened it returns.
    for (const char* item : {"Delete", "Hidden", "Rename"}) {
        // Neither starting value is the expected one, so a 0 proves that tracking ended without a
        // choice, and false can come from the action alone.
        chosen = -1;
        bool result = true;
        EXPECT_NONFATAL_FAILURE(result = ChooseMenuItem([&] { Click(window.button); }, {item}), item);
        EXPECT_FALSE(result);
        EXPECT_EQ(chosen, 0) << item;
    }
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(OperatorActions, ChoosesAComboEntryThroughItsList) {
    QWidget window;
    auto* combo = new QComboBox(&window);
    combo->addItems({"Main stream", "Sub stream", "Third stream"});
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(combo);
    window.show();
    QApplication::processEvents();
    QStringList activated;
    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so this shows
    // that the entry was picked through the list.
    QObject::connect(combo, &QComboBox::activated, [&](int row) { activated << combo->itemText(row); });
    ASSERT_TRUE(ChooseComboEntry(combo, "Third stream"));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(activated, QStringList{"Third stream"});
    EXPECT_FALSE(combo->view()->isVisible());
    // The failure lists the entries there are, and the earlier choice stays in place.
    EXPECT_NONFATAL_FAILURE(ChooseComboEntry(combo, "Fourth stream"), "Main stream, Sub stream, Third stream");
    EXPECT_EQ(combo->currentIndex(), 2);
    combo->setEnabled(false);
    EXPECT_NONFATAL_FAILURE(ChooseComboEntry(combo, "Main stream"), "is disabled");
}

TEST(OperatorActions, AnswersTheProgramsMessageBoxByItsButton) {
    // The button texts come from the program's text table, so it is loaded from the source tree;
    // the override is cleared straight afterwards.
    SetProgramDirOverride(QStringLiteral(VANTREL_SOURCE_DIR "/data/"));
    g_UiTextTable.Load();
    SetProgramDirOverride(QString());
    Window window;
    int answer = -1;
    QObject::connect(window.button, &QPushButton::clicked, [&] {
        answer = MyMessageBox(QStringLiteral("Delete the area?"), QStringLiteral("Question"), MB_YESNO, &window).DoModal();
    });
    // The caption is read from a second box of the same kind, which keeps the test free of the
    // wording in the table.
    const QString no = MyMessageBoxDialog(QString(), QString(), MB_YESNO).secondButton()->text();
    ASSERT_FALSE(no.isEmpty());
    QString message;
    ASSERT_TRUE(AnswerMessageBox([&] { Click(window.button); }, no, &message));
    // The second button of a yes/no box answers IDCANCEL, not IDNO, so callers must compare with
    // that value.
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(message, "Delete the area?");

    EXPECT_NONFATAL_FAILURE(AnswerMessageBox([&] { Click(window.button); }, "Maybe"), "shows no button \"Maybe\"");
    EXPECT_EQ(answer, IDCANCEL);
}
