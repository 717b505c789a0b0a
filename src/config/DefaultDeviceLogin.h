#pragma once
// The logins given to new devices. They used to be fixed in the program; they are settings now
// (Registry.ini), with the old values as defaults: one proposed by the add-device dialog, one
// given to every device added from the LAN search.
#include <QtCore/QString>

inline const QString kDefaultDeviceLoginKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Dalvenor\\Surveillance client\\DefaultDevice");
inline const QString kLanDeviceLoginKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Dalvenor\\Surveillance client\\LanDevice");

struct DefaultDeviceLogin {
    QString userName = QStringLiteral("admin");
    QString password = QStringLiteral("tivon");

    // The add-device dialog's values from the registry file beside the program (or from the
    // given file); a value that is not there keeps its default.
    static DefaultDeviceLogin Load(const QString& registryFilePath = QString());
    // The same for devices added from the LAN search (user "admin", password "80697" by default).
    static DefaultDeviceLogin LoadForLan(const QString& registryFilePath = QString());
};
