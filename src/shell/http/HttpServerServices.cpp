/*
 * Binds the handler's four services to the program's own parts; the lambdas own what they use
 * through shared pointers, so it lives as long as the services do.
 */
#include "shell/http/HttpServerServices.h"

#include "shell/http/DeviceListExport.h"
#include "shell/http/HttpServerCredentialCache.h"
#include "shell/http/HttpServerUserCheck.h"

#include <memory>

HttpServerServices HttpServerServices::ForProgram(std::function<int()> languageIndex) {
    // Loaded once: later settings changes do not reach this exporter.
    auto exporter = std::make_shared<const DeviceListExport>(DeviceListExportSettings::Load());
    HttpServerServices services;
    services.languageIndex = std::move(languageIndex);
    services.now = [] { return std::time(nullptr); };
    auto memory = std::make_shared<HttpServerCredentialCache>();
    // Copies of the services share this one memory, so claims and failures count across them.
    services.checkUser = [memory](const std::string& user, const std::string& password, const std::string& client) {
        return HttpServerUserCheck::Check(*memory, user, password, client);
    };
    services.exportDeviceList = [exporter](const std::string& user) { return exporter->Export(user); };
    return services;
}
