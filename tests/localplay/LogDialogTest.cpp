// The history dialog on a real configuration database, as the operator uses it: the kind tree
// from the event texts, the host list from the device registry (hostile names included), a
// search by mouse, the rows newest first with their kind texts, and the messages on the way.
#include "devices/CChannel.h"
#include "devices/CDVS.h"
#include "devices/TDeviceCache.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTestFixture.h"
#include "foundation/EventTextTable.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "localplay/LogRowModel.h"
#include "localplay/TLogDlg.h"
#include "Style/SkinLook.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QTreeWidget>

namespace {

class LogDialogTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        for (const char* name : {"LanTable.xml", "Table.xml"})
            ASSERT_TRUE(QFile::copy(SourceDataFile(name), programDir.file(name)));
        g_UiTextTable.Load();
        ASSERT_EQ(g_EventTextTable.Load(), 1);
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString&, unsigned) {
            boxes << message;
            return IDOK;
        });
        SetGlobalDeviceCache(&cache);
        AddDevice(1, QStringLiteral("Gate"), QStringLiteral("10.0.0.7"), 80);
        AddDevice(2, QStringLiteral("It's 100% \"_\" ") + QString(300, QChar(0x05D0)), QStringLiteral("10.0.0.8"), 81);
    }
    void TearDown() override {
        SetGlobalDeviceCache(nullptr);
        MyMessageBox::SetAnswerFunction({});
        DbTest::TearDown();
    }

    void AddDevice(int id, const QString& name, const QString& address, int port) {
        DeviceRecord d;
        d.nType = 1;
        d.ID = id;
        d.UniqueID = 100 + id;
        d.Name = name;
        d.DevIP = address;
        d.DevPort = port;
        auto* device = new CDVS(d);
        DeviceRecord c;
        c.ID = id;
        c.ParentID = id;
        c.ChNo = 1;
        c.UniqueID = 200 + id;
        c.Name = name + QStringLiteral("_ch01");
        auto* channel = new CChannel(c);
        channel->SetParent(device);
        cache.AddDevice(device);
        cache.AddDevice(channel);
    }

    static void Alarm(const QDateTime& at, int type, int userId, const QString& detail) {
        ExecuteSQL(QStringLiteral("insert into Alarm (AlarmTime, UserName, AlarmType, DETAIL, UserID) values (?,?,?,?,?)"),
                   {DbTimeText(at), QStringLiteral("user%1").arg(userId), QString::number(type), detail, userId});
    }

    // A mouse click (or double click) on a kind of the tree.
    static void Choose(TLogDlg& dialog, int code, bool doubleClick = false) {
        QTreeWidgetItem* item = dialog.KindItem(code);
        ASSERT_TRUE(item) << code;
        dialog.KindTree()->scrollToItem(item);
        const QPoint at = dialog.KindTree()->visualItemRect(item).center();
        if (doubleClick) QTest::mouseDClick(dialog.KindTree()->viewport(), Qt::LeftButton, {}, at);
        else QTest::mouseClick(dialog.KindTree()->viewport(), Qt::LeftButton, {}, at);
    }

    QStringList Row(const TLogDlg& dialog, int row) {
        QStringList cells;
        for (int column = 0; column < 5; ++column)
            cells << dialog.Rows()->index(row, column).data().toString();
        return cells;
    }

    TDeviceCache cache;
    QStringList boxes;
};

}  // namespace

TEST_F(LogDialogTest, KindTreeAndHostListComeFromTheTablesAndTheRegistry) {
    TLogDlg dialog({1, 1});
    QTreeWidget* tree = dialog.KindTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), GetLangText(11022));
    QList<int> groups;
    for (int i = 0; i < root->childCount(); ++i) groups << root->child(i)->data(0, Qt::UserRole).toInt();
    EXPECT_EQ(groups, QList<int>({1, 4, 6}));
    EXPECT_TRUE(dialog.KindItem(40001) && dialog.KindItem(40001)->parent() == dialog.KindItem(4));
    EXPECT_TRUE(dialog.KindItem(60004) && dialog.KindItem(60004)->parent() == dialog.KindItem(6));
    EXPECT_EQ(dialog.KindItem(60101), nullptr);  // group x 10000 + 100 and beyond stay out
    EXPECT_TRUE(dialog.KindItem(60004)->isExpanded() || dialog.KindItem(6)->isExpanded());

    QComboBox* hosts = dialog.HostList();
    ASSERT_EQ(hosts->count(), 5);
    EXPECT_EQ(hosts->itemText(0), GetLangText(11155));
    QStringList entries;
    for (int i = 1; i < hosts->count(); ++i) entries << hosts->itemText(i);
    EXPECT_TRUE(entries.contains(QStringLiteral("Gate(10.0.0.7_80)")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Gate_ch01(10.0.0.7_80)")));  // a channel shows its device's
    EXPECT_EQ(dialog.Rows()->columnCount(), 5);
}

TEST_F(LogDialogTest, SearchListsRowsNewestFirstWithKindTextsAndOnlyOwnRowsBelowLevelOne) {
    const QDateTime now = QDateTime::currentDateTime();
    Alarm(now.addSecs(-3000), 40001, 1, QStringLiteral("Gate(10.0.0.7_80)_ch01"));
    Alarm(now.addSecs(-2000), 40001, 2, QStringLiteral("It's 100% \"_\" (10.0.0.8_81)_ch01"));
    Alarm(now.addSecs(-1000), 40001, 1, QStringLiteral("Gate(10.0.0.7_80)_ch01 again"));
    Alarm(now.addSecs(-900), 49999, 1, QStringLiteral("unknown kind"));
    Alarm(now.addSecs(-7200), 40001, 1, QStringLiteral("too old"));

    TLogDlg dialog({1, 1});
    dialog.show();
    // No kind chosen yet; the root heads the kinds and cannot be chosen.
    dialog.OnSearch();
    QTreeWidgetItem* root = dialog.KindTree()->topLevelItem(0);
    QTest::mouseClick(dialog.KindTree()->viewport(), Qt::LeftButton, {},
                      dialog.KindTree()->visualItemRect(root).center());
    QTest::mouseDClick(dialog.KindTree()->viewport(), Qt::LeftButton, {},
                       dialog.KindTree()->visualItemRect(root).center());
    EXPECT_EQ(dialog.ChosenKind(), nullptr);
    EXPECT_FALSE(root->isSelected());
    dialog.OnSearch();
    EXPECT_EQ(boxes, QStringList({GetLangText(11034), GetLangText(11034)}));
    boxes.clear();

    Choose(dialog, 40001);
    QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton);
    dialog.FinishReading();
    ASSERT_EQ(dialog.Rows()->rowCount(), 3);
    std::string kind;
    g_EventTextTable.GetText(40001, kind);
    EXPECT_EQ(Row(dialog, 0), QStringList({"1", DbTimeText(now.addSecs(-1000)), "user1", QString::fromStdString(kind),
                                           "Gate(10.0.0.7_80)_ch01 again"}));
    EXPECT_EQ(Row(dialog, 2)[0], QStringLiteral("3"));
    EXPECT_TRUE(boxes.isEmpty());

    // A hostile device chosen as host: its key matches its own row only.
    dialog.HostList()->setCurrentIndex(dialog.HostList()->findText(QStringLiteral("10.0.0.8_81"), Qt::MatchContains));
    QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton);
    dialog.FinishReading();
    ASSERT_EQ(dialog.Rows()->rowCount(), 1);
    EXPECT_EQ(Row(dialog, 0)[4], QStringLiteral("It's 100% \"_\" (10.0.0.8_81)_ch01"));
    dialog.HostList()->setCurrentIndex(0);

    // Every alarm: the unknown code's kind cell is empty.
    Choose(dialog, 4, true);
    dialog.FinishReading();
    ASSERT_EQ(dialog.Rows()->rowCount(), 4);
    EXPECT_EQ(Row(dialog, 0)[3], QString());

    // For a look by eye: the dialog with rows.
    QDir().mkpath(QStringLiteral(VANTREL_BINARY_DIR "/screenshots"));
    dialog.grab().save(QStringLiteral(VANTREL_BINARY_DIR "/screenshots/log_query_dialog.png"));

    // End before start: refused; equal times pass and find nothing.
    dialog.EndDate()->setDate(dialog.StartDate()->date().addDays(-1));
    QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList(GetLangText(11033)));
    dialog.EndDate()->setDate(dialog.StartDate()->date());
    dialog.EndTime()->setTime(dialog.StartTime()->time());
    QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton);
    dialog.FinishReading();
    EXPECT_EQ(boxes, QStringList({GetLangText(11033), GetLangText(10871)}));
    EXPECT_EQ(dialog.Rows()->rowCount(), 0);

    // Another level sees only its own rows.
    TLogDlg other({2, 3});
    other.show();
    Choose(other, 40001);
    QTest::mouseClick(other.SearchButton(), Qt::LeftButton);
    other.FinishReading();
    ASSERT_EQ(other.Rows()->rowCount(), 1);
    EXPECT_EQ(Row(other, 0)[2], QStringLiteral("user2"));
}

// A search that lists 20,000 rows, scrolled by the list's own scroll bar to its end and back to
// its top: the list holds no more than its window of rows on the way, and shows the same rows
// in the same places coming back.
TEST_F(LogDialogTest, ScrollingThroughALongListHoldsAWindowOfRows) {
    constexpr int kAlarms = 20000;
    const QString now = DbTimeText(QDateTime::currentDateTime().addSecs(-10));
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < ? - 1) "
                                          "insert into Alarm (AlarmTime, UserName, AlarmType, DETAIL, UserID) "
                                          "select datetime(?, '-' || i || ' seconds'), 'user1', '40001', 'alarm ' || i, 1 from n"),
                           {kAlarms, now}));
    TLogDlg dialog({1, 1});
    dialog.resize(1000, 700);
    dialog.show();
    dialog.StartDate()->setDate(dialog.StartDate()->date().addDays(-1));
    Choose(dialog, 40001);
    QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton);
    QScrollBar* bar = dialog.ResultList()->verticalScrollBar();
    int mostHeld = 0;
    QTableView* list = dialog.ResultList();
    // The row at the list's foot; the last row may stand half below its edge.
    const auto bottom = [&] { return list->rowAt(list->viewport()->height() - 1); };
    const auto atEnd = [&] { return bottom() < 0 || bottom() >= dialog.Rows()->rowCount() - 2; };
    const auto scrollTo = [&](int value) {
        for (int step = 0; step < 20000; ++step) {
            bar->setValue(value < 0 ? bar->maximum() : value);
            QCoreApplication::processEvents();
            mostHeld = std::max(mostHeld, dialog.Rows()->HeldRows());
            const int shown = list->rowAt(0);
            if (!dialog.IsReading() && shown >= 0 && dialog.Rows()->IsHeld(shown) && (value >= 0 || atEnd())) return;
        }
    };
    scrollTo(-1);
    ASSERT_EQ(dialog.Rows()->rowCount(), kAlarms);
    EXPECT_TRUE(atEnd()) << bottom();
    EXPECT_EQ(Row(dialog, kAlarms - 1)[4], QStringLiteral("alarm %1").arg(kAlarms - 1));
    scrollTo(bar->maximum() / 2);
    const int middle = list->rowAt(0);
    EXPECT_GT(middle, 0);
    EXPECT_EQ(Row(dialog, middle)[0], QString::number(middle + 1));
    EXPECT_EQ(Row(dialog, middle)[4], QStringLiteral("alarm %1").arg(middle));
    scrollTo(0);
    EXPECT_EQ(Row(dialog, 0)[4], QStringLiteral("alarm 0"));
    EXPECT_EQ(Row(dialog, 1)[4], QStringLiteral("alarm 1"));
    EXPECT_LE(mostHeld, LogRowModel::kHeldRows);
    EXPECT_FALSE(dialog.Rows()->IsHeld(kAlarms - 1));
}

TEST_F(LogDialogTest, EveryShowStartsWithTheLastHourAndHidingForgetsTheRows) {
    TLogDlg dialog({1, 1});
    dialog.StartDate()->setDate(QDate(2020, 1, 1));
    dialog.show();
    const QDateTime start = QDateTime(dialog.StartDate()->date(), dialog.StartTime()->time());
    const QDateTime end = QDateTime(dialog.EndDate()->date(), dialog.EndTime()->time());
    EXPECT_NEAR(start.secsTo(end), 3600, 1);
    EXPECT_LE(qAbs(end.secsTo(QDateTime::currentDateTime())), 2);
    Choose(dialog, 4);
    dialog.hide();
    EXPECT_EQ(dialog.ChosenKind(), nullptr);
}

// Every kind in the narrow tree reads whole in every language, in the program's font: the tree
// offers no whole-text tip, which it does for a row it had to cut. German's "Aufnahmelaufwerk
// gewechselt" and Bulgarian's "Конфигурацията е променена" were cut.
TEST_F(LogDialogTest, KindNamesReadWholeInEveryLanguage) {
    const int previous = GetUiLanguage();
    const QFont previousFont = QApplication::font();
    const QString previousSheet = qApp->styleSheet();
    ApplySkinLook(*qApp);
    for (int language = 0; language < 15; ++language) {
        SetUiLanguage(language);
        TLogDlg dialog({1, 1});
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTreeWidget* tree = dialog.KindTree();
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QPoint at = tree->visualItemRect(*it).center();
            QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
            QToolTip::hideText();
            QCoreApplication::sendEvent(tree->viewport(), &help);
            const bool tipped = QToolTip::isVisible() && QToolTip::text() == (*it)->text(0);
            EXPECT_FALSE(tipped) << "language " << language << ": " << (*it)->text(0).toStdString();
            QToolTip::hideText();
        }
    }
    SetUiLanguage(previous);
    qApp->setStyleSheet(previousSheet);
    QApplication::setFont(previousFont);
}
