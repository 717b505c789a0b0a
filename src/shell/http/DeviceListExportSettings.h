#pragma once
// The login that the device list export hands out for every transfer server. It used to be
// fixed in the program; it is a setting now (Registry.ini), with the old values as defaults
// so peers that rely on them keep working.
#include <QtCore/QString>
#include <string>

inline const QString kTransferLoginRegistryKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Dalvenor\\Surveillance client\\TransferServer");

class DeviceListExportSettings {
public:
    std::string transferUser = "admin";
    std::string transferPassword = "tivon";

    // The values of the registry file beside the program (or of the given file); a value
    // that is not there keeps its default.
    static DeviceListExportSettings Load(const QString& registryFilePath = QString());
};
