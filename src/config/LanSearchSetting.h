#pragma once
// Where the LAN search sends its requests and from which local addresses: by default the limited
// broadcast address on the search port, from every IPv4 interface of the machine. One setting
// (Registry.ini) can point both elsewhere, as scripts/run --with-simulator does, so trying the
// program against the simulated devices never broadcasts.
#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>

inline const QString kLanSearchSettingKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Dalvenor\\Surveillance client\\LanSearch");

// A local IPv4 address (first octet most significant) and the index of its interface (0: let
// the system choose by the address).
struct LocalAddress {
    uint32_t address = 0;
    unsigned interfaceIndex = 0;
    bool operator==(const LocalAddress&) const = default;
};

struct LanSearchSetting {
    uint32_t destination = 0xFFFFFFFFu;
    uint16_t port = 6789;
    // Empty: every IPv4 interface that is up, loopback excepted.
    QList<uint32_t> localAddresses;

    // Values "Destination" ("a.b.c.d:port") and "LocalAddresses" ("a.b.c.d,..."); a value that is
    // missing or does not read keeps its default.
    static LanSearchSetting Load(const QString& registryFilePath = QString());
    // The addresses searched from, with their interface indexes.
    QList<LocalAddress> SearchAddresses() const;
};

// "a.b.c.d" to an address held first octet most significant; false when it is no dotted IPv4.
bool ParseIPv4(const QString& text, uint32_t& address);
