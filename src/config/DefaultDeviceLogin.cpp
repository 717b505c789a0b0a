#include "config/DefaultDeviceLogin.h"

#include "platform/RegistryFile.h"

DefaultDeviceLogin DefaultDeviceLogin::Load(const QString& registryFilePath) {
    DefaultDeviceLogin login;
    const RegistryFile registry(registryFilePath);
    if (const auto user = registry.ReadString(kDefaultDeviceLoginKey, QStringLiteral("UserName"))) login.userName = *user;
    if (const auto password = registry.ReadString(kDefaultDeviceLoginKey, QStringLiteral("Password")))
        login.password = *password;
    return login;
}
