#pragma once
// The device and channel pages against a real configuration database, the registry start-up
// makes and a live tree loaded from the rows; a plain tree mirrors it as the device manager's
// configuration tree, a preview-grid double stands for the windows, and the restarts of a
// channel's streams are counted.
#include "trees/TreeTestSupport.h"

#include "config/ConfigPageHooks.h"
#include "config/OpenFileDialog.h"
#include "devices/CChannel.h"
#include "devices/CIDevice.h"
#include "devices/VtduMgr.h"
#include "foundation/EventTextTable.h"
#include "foundation/TextTable.h"
#include "trees/TVelTree.h"

#include <QtCore/QFile>
#include <QtWidgets/QTreeWidgetItemIterator>
#include <gtest/gtest.h>

// A channel with an open preview stream (and maybe a recording) but no device to talk to.
class StreamingChannel : public OfflineStreamChannel {
public:
    explicit StreamingChannel(const DeviceRecord& record) : OfflineStreamChannel(record) {}
    int IsConnected() override { return connected; }
    int GetLinkState() override { return linkState; }
    int IsRecordStreamRecording() override { return recording; }
    int connected = 1;
    int linkState = 2;
    int recording = 0;
};

class ConfigOwner : public IConfigPageOwner {
public:
    TBaseTree* ConfigTree() override { return &tree; }
    TBaseTree tree;
};

class PageTest : public TreeDbTest {
protected:
    void SetUp() override {
        TreeDbTest::SetUp();
        for (const char* file : {"LanTable.xml", "Table.xml"})
            ASSERT_TRUE(QFile::copy(SourceDataFile(file), programDir.file(file)));
        g_UiTextTable.Load();
        g_EventTextTable.Load();
        ASSERT_FALSE(GetLangText(10812).isEmpty());
        ids = InsertInstallation();
        LoadStreamServers();
        liveTree = new TVelTree(&window);
        liveTree->InitTree();
        SetGlobalDeviceTree(liveTree);
        Mirror(liveTree->invisibleRootItem(), owner.tree.invisibleRootItem());
        grid = new FakeGrid(&window);
        SetTreeVideoGrid(grid);
        ResetConfigPageHooks();
        GetConfigPageHooks().notify = [this](int, const QString& text, const QString&) { notices.append(text); };
        GetConfigPageHooks().isInSchedule = [this](int scheduleId) { return scheduleId == activeSchedule; };
        GetConfigPageHooks().reloadGroups = [this] { ++groupReloads; };
        GetTreeHooks().toggleChannelRecord = [this](CIDevice* channel) { toggled.push_back(channel); };
        // As the main frame's recorder restarts them, with no recording to carry on.
        GetTreeHooks().restartChannelStreams = [this](CIDevice* channel) {
            ++restarts[channel];
            channel->ReopenStreams();
        };
        // As the main frame's recorder stops one.
        GetTreeHooks().stopChannelRecord = [](CIDevice* channel) {
            if (channel->IsRecordStreamRecording()) channel->StopRecord();
        };
        GetTreeHooks().endChannelRecordings = GetTreeHooks().stopChannelRecord;
        window.show();
    }
    void TearDown() override {
        ResetConfigPageHooks();
        OpenFileDialog::SetAnswerFunction({});
        SetTreeVideoGrid(nullptr);
        g_pDeviceTree = nullptr;
        TreeDbTest::TearDown();
    }

    // The configuration tree shows the same objects; the objects keep their live-tree items.
    void Mirror(QTreeWidgetItem* from, QTreeWidgetItem* to) {
        for (int i = 0; i < from->childCount(); ++i) {
            QTreeWidgetItem* source = from->child(i);
            CIDevice* object = TBaseTree::ItemObject(source);
            QTreeWidgetItem* copy = owner.tree.AppendItem(to, source->text(0), 0, object);
            if (object) object->SetTreeItem(source);
            Mirror(source, copy);
        }
    }
    QString ConfigText(CIDevice* object) {
        QTreeWidgetItem* item = owner.tree.FindItemByGuid(owner.tree.invisibleRootItem(), object->GetTreeKey());
        return item ? item->text(0) : QStringLiteral("<no item>");
    }
    CIDevice* Device(int devId) { return m_cache->FindDeviceByDevID(devId); }
    // The area object of an AreaID, as the live tree shows it.
    CIDevice* AreaById(int areaId) {
        for (QTreeWidgetItemIterator it(liveTree); *it; ++it)
            if (CIDevice* object = TBaseTree::ItemObject(*it); object && object->IsArea() && object->GetID() == areaId)
                return object;
        return nullptr;
    }
    QString Field(const char* table, const char* column, const char* key, int id) {
        return GetFieldWhere(QLatin1String(table), QLatin1String(column), QLatin1String(key), id);
    }
    // Makes every UPDATE of the table refuse, as a database that cannot be written would.
    void RefuseUpdates(const char* table, const QString& condition = QStringLiteral("1")) {
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("create trigger refuse_%1 before update on %1 when %2 "
                                              "begin select raise(abort, 'attempt to write a readonly database'); end")
                                   .arg(QLatin1String(table), condition)));
    }
    // A channel of the DVR that streams (and is stored), shown in preview window windowIndex (-1: none).
    template <class Channel = StreamingChannel>
    Channel* AddStreamingChannel(const QString& name, int windowIndex) {
        CIDevice* dvr = Device(ids.dvr);
        const int chNo = 20 + int(streaming.size());
        const int id = InsertChannel(ids.dvr, chNo, name);
        DeviceRecord record;
        record.ID = id;
        record.ParentID = ids.dvr;
        record.ChNo = chNo;
        record.Name = name;
        record.UniqueID = uint32_t(NextSequenceId());
        CopyTreeKey(record.TreeKey, qPrintable(QStringLiteral("2_%1_%2").arg(ids.dvr).arg(id)));
        auto* channel = new Channel(record);
        channel->SetParent(dvr);
        m_cache->AddDevice(channel);
        liveTree->AppendItem(dvr->GetTreeItem(), name, 4, channel);
        m_cache->ReloadChannel(channel);  // stream and protocol types, plans as stored
        channel->HoldViewStream();
        if (windowIndex >= 0) {
            channel->SetPlayWndIndex(windowIndex);
            grid->windows[windowIndex].channel = channel;
        }
        streaming.push_back(channel);
        return channel;
    }
    // Restarts of the streams of the channel that window shows.
    int Restarts(int windowIndex) { return restarts[grid->windows[windowIndex].channel]; }

    QWidget window;
    InstallationIds ids;
    TVelTree* liveTree = nullptr;
    FakeGrid* grid = nullptr;
    ConfigOwner owner;
    QStringList notices;
    int activeSchedule = -1;
    int groupReloads = 0;
    std::vector<CIDevice*> toggled;
    std::map<CIDevice*, int> restarts;
    std::vector<StreamingChannel*> streaming;
};
