// Lookups from eight threads while the user-interface thread reloads, renames, adds and
// removes objects. Run under ThreadSanitizer (VANTREL_TSAN) to see the locks hold.
#include "DeviceDbFixture.h"

#include "devices/CChannel.h"
#include "devices/CDevArea.h"
#include "devices/DeviceGraphLoader.h"
#include "devices/TDeviceCache.h"

#include <atomic>
#include <thread>

// Fills one TDeviceCache from the fixture's installation, then lets worker threads query it in a
// loop while the test thread changes rows and objects for 100 rounds. The objects behind the
// counted lookups are loaded before the workers start and are not removed by the test, so each of
// those lookups must succeed at whatever moment it falls; a miss adds to wrongAnswers. Everything
// else the threads share is either read-only or atomic.
TEST_F(DbTest, LookupsFromEightThreadsDuringReloadsStayConsistent) {
    const InstallationIds ids = InsertInstallation();
    TDeviceCache cache;
    DeviceGraphLoader(cache).Load();
    std::vector<CIDevice*> all;
    cache.GetAllDevices(4, all);
    std::vector<uint32_t> uniqueIds;
    for (CIDevice* object : all) uniqueIds.push_back(object->GetUniqueID());
    CIDevice* dvr = cache.FindDeviceByDevID(ids.dvr);
    CIDevice* channel = cache.FindChannel(ids.cameraChannel);

    std::atomic<bool> stop{false};
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([&, t] {
            std::vector<CIDevice*> found;
            // Each worker starts at its own index and wraps round with the modulo, so the threads
            // ask for different objects at the same moment.
            for (size_t i = t; !stop.load(); ++i) {
                const uint32_t id = uniqueIds[i % uniqueIds.size()];
                if (cache.FindDevice(id) == nullptr || cache.FindNode(id, 53) == nullptr) ++wrongAnswers;
                if (cache.FindChannel(ids.firstDvrChannel) == nullptr) ++wrongAnswers;
                if (cache.FindDeviceByDevID(ids.camera) == nullptr) ++wrongAnswers;
                cache.QueryDevice("Lobby", found);
                cache.GetRecordPlanChannels(found);
                cache.GetDevicesByVtdu(1, found);
                if (cache.GetAllDevices(4, found) == 0) ++wrongAnswers;
            }
        });
    }

    for (int round = 0; round < 100; ++round) {
        ExecuteSQL(QStringLiteral("update DevMng set ServerName=? where DevID=?"),
                   {QStringLiteral("Lobby DVR %1").arg(round), ids.dvr});
        EXPECT_EQ(cache.ReloadDevice(dvr), 1);
        EXPECT_EQ(cache.ReloadChannel(channel), channel);
        cache.RenameDevice(channel, QStringLiteral("Gate %1").arg(round));
        DeviceRecord extra;
        // These identifiers lie far above the loaded ones, so adding and removing the extra
        // objects cannot hide an object that a worker counts on finding.
        extra.UniqueID = 100000 + round;
        auto* added = new CChannel(extra);
        cache.AddDevice(added);
        cache.RemoveDevice(added);
        DeviceRecord areaRecord;
        areaRecord.UniqueID = 200000 + round;
        areaRecord.Name = QStringLiteral("Lobby annex %1").arg(round);
        auto* area = new CDevArea(areaRecord);
        cache.AddArea(area);
        cache.RemoveDevice(area);
    }
    // The workers loop until they see this flag, so it must be set before the joins, or the joins
    // would never return.
    stop = true;
    for (std::thread& worker : workers) worker.join();

    EXPECT_EQ(wrongAnswers.load(), 0);
    // The last round is number 99, so its name must be the one left by the reloads.
    EXPECT_EQ(dvr->GetName(), "Lobby DVR 99");
    EXPECT_TRUE(errors.isEmpty());
}
