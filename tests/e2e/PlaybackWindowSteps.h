#pragma once
// The operator's hands on the remote playback window of the shipped program: opened from the
// operations section, a channel picked in the query panel's tree, a record type and a server type
// chosen from their lists, Search pressed, a row double-clicked, the time line clicked, a row
// downloaded from its menu, and the window closed. The window lives in the playback
// library, so its parts are found by object name and acted on through their widgets only.
#include "common/DrawnClock.h"
#include "common/OperatorActions.h"
#include "common/WaitFor.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "foundation/TextTableFile.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>
#include <functional>

namespace playback_steps {

inline bool HasWhite(const QImage& picture) {
    for (int x = 0; x < picture.width(); x += 2)
        if (qGray(picture.pixel(x, picture.height() / 3)) > 200) return true;
    return false;
}

inline QStringList FilesUnder(const QString& folder, const QString& pattern) {
    QStringList files;
    for (QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) files << it.next();
    return files;
}

inline void Save(QWidget* widget, const QString& name) {
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    QApplication::processEvents();
    EXPECT_TRUE(widget->grab().save(folder + name + QStringLiteral(".png")));
}

// The English text of the playback library's table as shipped (the library keeps its own lookup
// to itself).
inline QString ShippedPlaybackText(int code) {
    QString text;
    ReadTextTableFile(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTablePlayback.xml"), [&](TextTableRow&& row) {
        if (row.code == code && text.isEmpty()) text = QString::fromStdString(row.texts[LanguageSlot(1)]);
    });
    return text;
}

// "mm:ss" at the start of a text.
inline int SecondsOf(const QString& text) { return text.left(2).toInt() * 60 + text.mid(3, 2).toInt(); }

struct PlaybackWindow {
    QWidget* window;
    QTreeWidget* rows = nullptr;
    QWidget* player = nullptr;

    QWidget* queryPanel() const { return window->findChild<QWidget*>(QStringLiteral("TRemoteRecordQueryDlg")); }
    // The query panel's list that holds the entry.
    QComboBox* listHolding(const QString& entry) const {
        for (QComboBox* combo : queryPanel()->findChildren<QComboBox*>())
            if (combo->isVisible() && combo->findText(entry) >= 0) return combo;
        return nullptr;
    }
    QAbstractButton* button(const char* controlId) const {
        return window->findChild<QAbstractButton*>(QString::fromLatin1(controlId));
    }
    // The play bar's time, "mm:ss/mm:ss".
    QString timeText() const { return window->findChild<QLabel*>(QStringLiteral("1002"))->text(); }

    // Picks the channel ("<device>/<channel>" where channels of several devices share a name)
    // and, when given, the record type and the server type from their lists, searches, and waits
    // for `expected` rows.
    void search(const QString& channelName, int expected, const QString& recordType = {}, const QString& serverType = {}) {
        QWidget* panel = queryPanel();
        ASSERT_TRUE(panel);
        auto* tree = panel->findChild<QTreeWidget*>();
        QTreeWidgetItem* channel = Operator::ItemNamed(tree, channelName.section(QLatin1Char('/'), -1));
        if (channelName.contains(QLatin1Char('/'))) {
            const QTreeWidgetItem* device = Operator::ItemNamed(tree, channelName.section(QLatin1Char('/'), 0, 0));
            ASSERT_TRUE(device) << channelName.toStdString();
            channel = nullptr;
            for (int i = 0; i < device->childCount() && !channel; ++i)
                if (device->child(i)->text(0) == channelName.section(QLatin1Char('/'), -1)) channel = device->child(i);
        }
        ASSERT_TRUE(channel) << channelName.toStdString();
        // The device's branch opened with a double click, as the operator opens it.
        QList<QTreeWidgetItem*> closed;
        for (QTreeWidgetItem* up = channel->parent(); up; up = up->parent())
            if (!up->isExpanded()) closed.prepend(up);
        for (QTreeWidgetItem* branch : closed) ASSERT_TRUE(Operator::DoubleClickItem(tree, branch));
        ASSERT_TRUE(Operator::ClickItem(tree, channel));
        ASSERT_EQ(tree->currentItem(), channel);
        for (const QString& entry : {recordType, serverType}) {
            if (entry.isEmpty()) continue;
            QComboBox* list = listHolding(entry);
            ASSERT_TRUE(list) << entry.toStdString();
            ASSERT_TRUE(Operator::ChooseComboEntry(list, entry));
        }
        const auto buttons = panel->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(buttons.size(), 1);
        ASSERT_TRUE(Operator::Click(buttons.first()));
        rows = window->findChild<QWidget*>(QStringLiteral("CFileListDlg"))->findChild<QTreeWidget*>();
        ASSERT_TRUE(WaitFor([&] { return rows->topLevelItemCount() == expected; }, 10000)) << rows->topLevelItemCount();
    }
    // Double-clicks the row and waits for its title and pictures in window 0.
    void play(int row, const QString& titleEnd) {
        // The list ignores a double click in its first two seconds (a slip of the search click).
        WaitFor([] { return false; }, 2100);
        ASSERT_TRUE(Operator::DoubleClickItem(rows, rows->topLevelItem(row)));
        player = window->findChild<QWidget*>(QStringLiteral("CImageDlg0"));
        ASSERT_TRUE(player);
        auto* title = player->findChild<QLabel*>();
        ASSERT_TRUE(WaitFor([&] { return title->text().endsWith(titleEnd); })) << title->text().toStdString();
        ASSERT_TRUE(WaitFor([&] { return HasWhite(player->grab().toImage()); }, 10000));
    }
    // The second the device drew into the picture window 0 shows; -1 when none can be read.
    int drawnSecond() const {
        for (QWidget* child : player->findChildren<QWidget*>())
            if (qstrcmp(child->metaObject()->className(), "VideoSurface") == 0) return DrawnClockSeconds(child->grab().toImage());
        return -1;
    }
    // A click on the time line at that share of its width.
    void moveTimeLine(double share) {
        QWidget* timeLine = window->findChild<QWidget*>(QStringLiteral("1006"));
        ASSERT_TRUE(timeLine);
        ASSERT_TRUE(Operator::Click(timeLine, QPoint(int(timeLine->width() * share), timeLine->height() / 2)));
    }
    // Downloads the row from its menu; waits for the finished tab and the one AVI file below folder.
    void download(int row, const QString& folder, QString& file) {
        // The row's menu holds the one command, the download.
        const auto openMenu = [&] { Operator::RightClickItem(rows, rows->topLevelItem(row)); };
        const QStringList commands = Operator::MenuItems(openMenu);
        ASSERT_EQ(commands.size(), 1) << commands.join('|').toStdString();
        ASSERT_TRUE(Operator::ChooseMenuItem(openMenu, commands));
        auto* finishedTab = button("1089");
        ASSERT_TRUE(finishedTab);
        ASSERT_TRUE(WaitFor([&] { return finishedTab->text().contains('1'); }, 30000)) << finishedTab->text().toStdString();
        const QStringList files = FilesUnder(folder, QStringLiteral("*.avi"));
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        file = files.first();
    }
};

// The row of the operations section that opens the remote playback window.
constexpr int kRemotePlaybackRow = 80;

// Opens the playback window from the operations section, runs walk in it, and closes it with its
// title bar's button.
inline void InPlaybackWindow(TChildView* view, const std::function<void(PlaybackWindow&)>& walk) {
    bool walked = false;
    WhenShown([&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || window->objectName() != QLatin1String("CDlgPlayBackX")) return false;
        walked = true;
        PlaybackWindow hands{window};
        walk(hands);
        Operator::CloseWithTitleBar(window);
        if (window->isVisible()) {
            ADD_FAILURE() << "the playback window stayed open";
            if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
        }
        return true;
    });
    ClickOperationsRow(view, kRemotePlaybackRow);
    EXPECT_TRUE(walked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace playback_steps
