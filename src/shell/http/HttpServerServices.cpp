#include "shell/http/HttpServerServices.h"

#include "shell/http/DeviceListExport.h"
#include "shell/http/HttpServerUserCheck.h"

#include <memory>

HttpServerServices HttpServerServices::ForProgram(std::function<int()> languageIndex) {
    auto exporter = std::make_shared<const DeviceListExport>(DeviceListExportSettings::Load());
    HttpServerServices services;
    services.languageIndex = std::move(languageIndex);
    services.now = [] { return std::time(nullptr); };
    services.checkUser = &HttpServerUserCheck::Check;
    services.exportDeviceList = [exporter](const std::string& user) { return exporter->Export(user); };
    return services;
}
