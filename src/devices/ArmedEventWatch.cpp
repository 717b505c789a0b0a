/*
 * Keeps event subscriptions open for armed devices and matches them to the registry on request.
 * PlanArmedWatch turns a device and its channels into a source and a list of listeners, and the
 * plan's signature tells Sync whether an existing watch still fits. Sync opens, replaces or closes
 * watches accordingly and reports newly refused logins. Subscriptions are held as ids and must be
 * given back through Close before a watch is dropped, since Watch doesn't release them itself.
 */
#include "devices/ArmedEventWatch.h"

#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/DeviceLoginRoad.h"
#include "devices/TDeviceCache.h"
#include "platform/CodePage.h"

#include <set>

namespace {

bool IsRecorder(CIDevice& device) { return device.GetType() == DEV_DVS || device.GetType() == DEV_QMNVR; }

bool IsWatchable(CIDevice& device) { return IsRecorder(device) || device.GetType() == DEV_IPC; }

// The channel the device names in its alarm records: a recorder's channel number; a camera
// has one.
int AlarmChannelOf(CIDevice& device, CIDevice& channel) { return IsRecorder(device) ? channel.GetChannelNo() : 1; }

}  // namespace

std::string ArmedWatchPlan::Signature() const {
    if (listeners.empty()) return {};
    std::string text = source.address + '\n' + std::to_string(source.port) + '\n' + source.user + '\n' + source.password;
    for (const EventListener& listener : listeners)
        text += '\n' + std::to_string(listener.channel) + ':' + std::to_string(listener.userValue);
    return text;
}

ArmedWatchPlan PlanArmedWatch(CIDevice& device, const std::vector<CIDevice*>& channels) {
    ArmedWatchPlan plan;
    if (!IsWatchable(device)) return plan;
    const bool deviceArmed = device.IsDefence() != 0;
    for (CIDevice* channel : channels) {
        // With the device disarmed and channel 3 alone armed, the plan gets one listener; arming
        // the device brings in its other channels too.
        if (!channel || !(deviceArmed || channel->IsDefence())) continue;
        const int port = AlarmEventPort(device, *channel);
        // Port 0 means that this channel has no alarm connection to listen on.
        if (port == 0) continue;
        plan.source.port = port;
        plan.listeners.push_back(
            EventListener{AlarmChannelOf(device, *channel), 0, channel->GetUniqueID(), &ForwardDeviceMessage});
    }
    if (plan.listeners.empty()) return plan;
    plan.source.address = WideToAnsi(device.GetIP());
    plan.source.user = WideToAnsi(device.GetUserName());
    plan.source.password = WideToAnsi(device.GetPassword());
    return plan;
}

ArmedEventWatch::~ArmedEventWatch() { Clear(); }

std::vector<std::uint32_t> ArmedEventWatch::Sync(TDeviceCache& registry) {
    std::vector<std::uint32_t> refused;
    std::vector<CIDevice*> objects;
    registry.GetAllDevices(0, objects);
    std::map<std::uint32_t, std::vector<CIDevice*>> channelsOf;
    for (CIDevice* object : objects)
        if (object->IsChannel() && object->GetParent()) channelsOf[object->GetParent()->GetUniqueID()].push_back(object);

    std::set<std::uint32_t> wanted;
    for (CIDevice* object : objects) {
        if (object->IsChannel()) continue;
        const ArmedWatchPlan plan = PlanArmedWatch(*object, channelsOf[object->GetUniqueID()]);
        const std::string signature = plan.Signature();
        if (signature.empty()) continue;
        const std::uint32_t id = object->GetUniqueID();
        wanted.insert(id);
        // A device seen for the first time gets an empty watch here, whose empty signature differs
        // from the plan's and so leads to Open.
        Watch& watch = m_watches[id];
        if (watch.signature != signature) {
            // The new subscriptions first: when only the channels changed, the connection stays.
            Watch renewed = Open(plan);
            // The old ids have to be given back before the assignment overwrites them. The
            // assignment also resets refusalTold, so a refusal after the change is reported again.
            Close(watch);
            watch = std::move(renewed);
        }
        if (NoteRefusal(watch)) refused.push_back(id);
    }
    // Devices that were disarmed, deleted or left without listeners are not in wanted. erase
    // returns the next entry, so the iterator moves on in both branches.
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        Close(it->second);
        it = m_watches.erase(it);
    }
    return refused;
}

// Reports the change to refused, not the condition: refused, refused, accepted, refused on
// successive calls gives true, false, false, true.
bool ArmedEventWatch::NoteRefusal(Watch& watch) {
    const bool refusedNow = DeviceEventHub::Instance().IsRefused(watch.source);
    const bool isNew = refusedNow && !watch.refusalTold;
    watch.refusalTold = refusedNow;
    return isNew;
}

void ArmedEventWatch::Clear() {
    for (auto& entry : m_watches) Close(entry.second);
    m_watches.clear();
}

ArmedEventWatch::Watch ArmedEventWatch::Open(const ArmedWatchPlan& plan) {
    Watch watch;
    watch.signature = plan.Signature();
    watch.source = plan.source;
    // An id of 0 means that the subscription failed, so it isn't kept for Close.
    for (const EventListener& listener : plan.listeners)
        if (const long id = DeviceEventHub::Instance().Subscribe(plan.source, listener)) watch.subscriptions.push_back(id);
    return watch;
}

void ArmedEventWatch::Close(Watch& watch) {
    for (long id : watch.subscriptions) DeviceEventHub::Instance().Unsubscribe(id);
    // Emptying the list makes a second Close on the same watch do nothing.
    watch.subscriptions.clear();
}
