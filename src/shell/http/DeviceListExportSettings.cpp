/*
 * Overrides the default transfer login with what the registry file holds; user name and password
 * are looked up separately, so one may come from the file while the other keeps its default.
 */
#include "shell/http/DeviceListExportSettings.h"

#include "platform/CodePage.h"
#include "platform/RegistryFile.h"

DeviceListExportSettings DeviceListExportSettings::Load(const QString& registryFilePath) {
    DeviceListExportSettings settings;
    const RegistryFile registry(registryFilePath);
    if (const auto user = registry.ReadString(kTransferLoginRegistryKey, QStringLiteral("UserName")))
        settings.transferUser = WideToAnsi(*user);
    if (const auto password = registry.ReadString(kTransferLoginRegistryKey, QStringLiteral("Password")))
        settings.transferPassword = WideToAnsi(*password);
    return settings;
}
