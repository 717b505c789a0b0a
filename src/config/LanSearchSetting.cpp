/*
 * Reads the search's destination and local addresses from the registry file and matches them with
 * the machine's interfaces. Load only parses the texts; SearchAddresses asks the system for the
 * interfaces on each call, so a changed network shows without loading again. Addresses are held
 * first octet most significant throughout.
 */
#include "config/LanSearchSetting.h"

#include "config/LanSearchProtocol.h"
#include "platform/RegistryFile.h"

#include <QtCore/QStringList>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

// Every IPv4 address of the machine's interfaces that are up, with the interface's index.
QList<LocalAddress> InterfaceAddresses() {
    QList<LocalAddress> out;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return out;
    for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
        // getifaddrs may list an interface without an address, so the pointer is tested before its
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP)) continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        // if_nametoindex answers 0 on failure, which here means the system chooses.
        out.append(LocalAddress{ntohl(address->sin_addr.s_addr), if_nametoindex(i->ifa_name)});
        if (i->ifa_flags & IFF_LOOPBACK) out.last().interfaceIndex = ~0u;  // marked, left out below
    }
    freeifaddrs(interfaces);
    return out;
}

}  // namespace

bool ParseIPv4(const QString& text, uint32_t& address) {
    if (!lansearch::IsDottedIPv4(text)) return false;
    address = 0;
    for (const QString& octet : text.split(QLatin1Char('.'))) address = (address << 8) | octet.toUInt();
    return true;
}

LanSearchSetting LanSearchSetting::Load(const QString& registryFilePath) {
    LanSearchSetting setting;
    const RegistryFile registry(registryFilePath);
    if (const auto destination = registry.ReadString(kLanSearchSettingKey, QStringLiteral("Destination"))) {
        const QStringList parts = destination->trimmed().split(QLatin1Char(':'));
        uint32_t address = 0;
        bool portOk = false;
        const uint port = parts.size() == 2 ? parts[1].toUInt(&portOk) : 0;
        // Address and port are taken together or not at all, so a bad port also keeps the default
        // address.
        if (parts.size() == 2 && ParseIPv4(parts[0], address) && portOk && port >= 1 && port <= 65535) {
            setting.destination = address;
            setting.port = static_cast<uint16_t>(port);
        }
    }
    if (const auto locals = registry.ReadString(kLanSearchSettingKey, QStringLiteral("LocalAddresses"))) {
        // Unreadable entries are skipped one by one; if none is left, the list stays empty and
        // SearchAddresses uses the interfaces.
        for (const QString& text : locals->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            uint32_t address = 0;
            if (ParseIPv4(text.trimmed(), address)) setting.localAddresses.append(address);
        }
    }
    return setting;
}

QList<LocalAddress> LanSearchSetting::SearchAddresses() const {
    const QList<LocalAddress> interfaces = InterfaceAddresses();
    QList<LocalAddress> out;
    if (localAddresses.isEmpty()) {
        for (const LocalAddress& local : interfaces)
            if (local.interfaceIndex != ~0u) out.append(local);
        return out;
    }
    // Named addresses keep their interface's index when they have one; others (a loopback alias)
    // leave the choice to the system.
    for (uint32_t address : localAddresses) {
        LocalAddress local{address, 0};
        // The loopback mark must not get out as an index, so a named loopback address keeps 0.
        for (const LocalAddress& known : interfaces)
            if (known.address == address && known.interfaceIndex != ~0u) local.interfaceIndex = known.interfaceIndex;
        out.append(local);
    }
    return out;
}
