// The query panel's copy of the program's device tree outlives a deletion in the program: a channel
// whose device was deleted while the copy showed it is no channel to search, and nothing reads the
// deleted object.
#include "PlaybackTestSupport.h"

#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/DeviceRecord.h"
#include "foundation/MyMessageBox.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "playback/TRemoteRecordQueryDlg.h"

#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace quaylet;

TEST(QueryTreeDeletedObject, AChannelDeletedInTheProgramIsNoLongerSearched) {
    const int savedLanguage = UseEnglishPlaybackTexts();
    QStringList messages;
    MyMessageBox::SetAnswerFunction([&](const QString& message, const QString&, unsigned) {
        messages.append(message);
        return 1;
    });
    auto make = [](int kind, const char* name) {
        DeviceRecord record;
        record.nType = kind;
        record.Name = QString::fromLatin1(name);
        return std::make_unique<CIDevice>(record);
    };
    auto area = make(DEV_AREA, "Site");
    auto nvr = make(DEV_QMNVR, "Yard NVR");
    auto gate = make(DEV_CHANNEL, "Gate");
    QTreeWidget program;
    auto keep = [](QTreeWidgetItem* item, CIDevice* object) {
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
        return item;
    };
    QTreeWidgetItem* root = keep(new QTreeWidgetItem(&program, {QStringLiteral("Site")}), area.get());
    QTreeWidgetItem* nvrItem = keep(new QTreeWidgetItem(root, {QStringLiteral("Yard NVR")}), nvr.get());
    keep(new QTreeWidgetItem(nvrItem, {QStringLiteral("Gate")}), gate.get());

    TRemoteRecordQueryDlg panel;
    panel.SetSourceTree(&program);
    const auto copied = panel.Tree()->findItems(QStringLiteral("Gate"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(copied.size(), 1);
    panel.Tree()->setCurrentItem(copied[0]);

    // The program deletes the recorder: its items go, then its objects.
    delete root->takeChild(0);
    gate.reset();
    nvr.reset();
    panel.OnSearch();
    EXPECT_EQ(messages, QStringList({GetPlaybackText(100000)}));
    MyMessageBox::SetAnswerFunction({});
    g_nLanguageID = savedLanguage;
}
