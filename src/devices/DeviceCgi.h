#pragma once
// GET requests to a device's CGI pages ("ini.htm", "vb.htm") with Basic authorization.
#include <QtCore/QString>
#include <functional>
#include <string>

class TDeviceBase;

struct DeviceCgiTarget {
    QString address;
    int httpPort = 80;
    QString userName;
    QString password;

    // The device's own address, HTTP port and credentials.
    static DeviceCgiTarget Of(TDeviceBase& device);
};

// A host name or dotted IPv4 address: letters, digits, "." and "-" only, at most 253 bytes.
bool IsHostText(const std::string& host);

// "http://<address>:<httpPort><pathAndQuery>", the address in the system code page.
std::string DeviceCgiUrl(const DeviceCgiTarget& target, const std::string& pathAndQuery);

// Sends the request; 0 when the answer's header holds "200 OK", -1 otherwise (an address
// that is not a plain host name or dotted address, nothing reached, refused, or a header
// without "200 OK"). On 0 the body goes to *body when given. cancelled, when given, ends the
// request early (-1): its caller no longer wants the answer.
int DeviceCgiGet(const DeviceCgiTarget& target, const std::string& pathAndQuery, std::string* body,
                 std::function<bool()> cancelled = {});

// The value of a "name=value" answer: the text after the first "=" (the whole body when
// there is none) without the line break that ends it.
std::string CgiAnswerValue(const std::string& body);

// Tells the operator that the device's web server did not answer (UI text 11204).
void ShowDeviceCgiUnreachable();
