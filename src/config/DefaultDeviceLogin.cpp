/*
 * Reads the login proposed for new devices from the registry file, with one key and one set of
 * defaults for each of the two ways a device is added.
 */
#include "config/DefaultDeviceLogin.h"

#include "platform/RegistryFile.h"

namespace {
// Each value falls back alone: with only UserName present, the password passed in stays.
DefaultDeviceLogin Read(const QString& registryFilePath, const QString& key, DefaultDeviceLogin login) {
    const RegistryFile registry(registryFilePath);
    if (const auto user = registry.ReadString(key, QStringLiteral("UserName"))) login.userName = *user;
    if (const auto password = registry.ReadString(key, QStringLiteral("Password"))) login.password = *password;
    return login;
}
}  // namespace

DefaultDeviceLogin DefaultDeviceLogin::Load(const QString& registryFilePath) {
    return Read(registryFilePath, kDefaultDeviceLoginKey, DefaultDeviceLogin());
}

DefaultDeviceLogin DefaultDeviceLogin::LoadForLan(const QString& registryFilePath) {
    return Read(registryFilePath, kLanDeviceLoginKey, DefaultDeviceLogin{QStringLiteral("admin"), QStringLiteral("80697")});
}
