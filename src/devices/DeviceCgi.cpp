/*
 * Fetches a device's CGI pages over HTTP. DeviceCgiTarget::Of copies address, port and credentials
 * out of the device, so DeviceCgiGet works without it; that checks the address, sends the request
 * and passes back the body, from which CgiAnswerValue takes the value.
 */
#include "devices/DeviceCgi.h"

#include "devices/TDeviceBase.h"
#include "foundation/HttpRequest.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "platform/CodePage.h"

#include <cctype>

DeviceCgiTarget DeviceCgiTarget::Of(TDeviceBase& device) {
    DeviceCgiTarget target;
    target.address = device.GetIP();
    target.httpPort = device.GetHttpPort();
    target.userName = device.GetUserName();
    target.password = device.GetPassword();
    return target;
}

std::string DeviceCgiUrl(const DeviceCgiTarget& target, const std::string& pathAndQuery) {
    return "http://" + WideToAnsi(target.address) + ":" + std::to_string(target.httpPort) + pathAndQuery;
}

bool IsHostText(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    // The unsigned type keeps bytes above 127 from reaching isalnum as negative values, which is
    // undefined. A ":" is refused too, so a port cannot be part of the address.
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
    return true;
}

int DeviceCgiGet(const DeviceCgiTarget& target, const std::string& pathAndQuery, std::string* body,
                 std::function<bool()> cancelled) {
    // Anything but a host name or dotted address (a "/", "?", "@", a space ...) would change
    // which server or page the request reaches, so such an address is never sent.
    if (!IsHostText(WideToAnsi(target.address))) return -1;
    const std::string credentials = Base64Encode(WideToAnsi(target.userName) + ":" + WideToAnsi(target.password));
    std::string data, header, answer;
    CHttpRequest request;
    request.SetCancel(std::move(cancelled));
    if (!request.DoRequest(false, DeviceCgiUrl(target, pathAndQuery), data, header, answer, credentials)) return -1;
    if (!CHttpRequest::IsAccepted(header)) return -1;
    // The caller's string is written only on success; after -1 it keeps what it held.
    if (body) *body = answer;
    return 0;
}

std::string CgiAnswerValue(const std::string& body) {
    // "level=50\r\n" gives "50", and "a=b=c" gives "b=c".
    const size_t equals = body.find('=');
    std::string value = equals == std::string::npos ? body : body.substr(equals + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

void ShowDeviceCgiUnreachable() {
    MyMessageBox(GetLangText(11204), GetLangText(10292), MB_OK).DoModal();
}
