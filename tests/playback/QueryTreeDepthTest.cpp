// The query panel copies, opens and drops a program tree nested far deeper than any import takes (a
// database changed by hand) without recursion: a copy that went one stack frame per level would
// overflow before the operator could search.
#include "common/ShallowStack.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/DeviceRecord.h"
#include "playback/TRemoteRecordQueryDlg.h"

#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quaylet;

TEST(QueryTreeDepth, ARecorderBelowAreasEightThousandDeepIsCopiedOpenedAndDropped) {
    constexpr int kAreas = 8000;
    std::vector<std::unique_ptr<CIDevice>> objects;
    QTreeWidget program;
    auto add = [&](QTreeWidgetItem* parent, int kind, const QString& name) {
        DeviceRecord record;
        record.nType = kind;
        record.Name = name;
        objects.push_back(std::make_unique<CIDevice>(record));
        auto* item = parent ? new QTreeWidgetItem(parent, {name}) : new QTreeWidgetItem(&program, {name});
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(objects.back().get())));
        return item;
    };
    QTreeWidgetItem* area = add(nullptr, DEV_AREA, QStringLiteral("area 0"));
    for (int level = 1; level < kAreas; ++level) area = add(area, DEV_AREA, QStringLiteral("area %1").arg(level));
    add(add(area, DEV_DVS, QStringLiteral("Yard DVR")), DEV_CHANNEL, QStringLiteral("Gate"));

    auto panel = std::make_unique<TRemoteRecordQueryDlg>();
    {
        ShallowStack shallow;
        panel->SetSourceTree(&program);
        panel->CopyTree();  // copied again over the first copy
    }
    QTreeWidgetItem* copy = panel->Tree()->topLevelItem(0);
    ASSERT_NE(copy, nullptr);
    int areas = 1;
    bool areasOpen = copy->isExpanded();
    for (; copy->childCount() == 1 && copy->child(0)->text(0).startsWith(QStringLiteral("area ")); ++areas) {
        copy = copy->child(0);
        areasOpen = areasOpen && copy->isExpanded();
    }
    EXPECT_EQ(areas, kAreas);
    EXPECT_TRUE(areasOpen);
    ASSERT_EQ(copy->childCount(), 1);
    QTreeWidgetItem* recorder = copy->child(0);
    EXPECT_EQ(recorder->text(0), QStringLiteral("Yard DVR"));
    EXPECT_FALSE(recorder->isExpanded());
    ASSERT_EQ(recorder->childCount(), 1);
    EXPECT_EQ(recorder->child(0)->text(0), QStringLiteral("Gate"));
    {
        ShallowStack shallow;
        panel.reset();
    }
}
