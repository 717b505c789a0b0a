#pragma once
// The login proposed for a device added by hand or found on the LAN. It used to be fixed in the
// program; it is a setting now (Registry.ini), with the old values as defaults.
#include <QtCore/QString>

inline const QString kDefaultDeviceLoginKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Dalvenor\\Surveillance client\\DefaultDevice");

struct DefaultDeviceLogin {
    QString userName = QStringLiteral("admin");
    QString password = QStringLiteral("tivon");

    // The values of the registry file beside the program (or of the given file); a value
    // that is not there keeps its default.
    static DefaultDeviceLogin Load(const QString& registryFilePath = QString());
};
