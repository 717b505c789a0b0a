#pragma once
// GET requests to a device's CGI pages ("ini.htm", "vb.htm") with Basic authorization.
#include <QtCore/QString>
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

// Sends "http://<address>:<httpPort><pathAndQuery>"; 0 when the answer's header holds
// "200 OK", -1 otherwise. On success the answer's body goes to *body when given.
int DeviceCgiGet(const DeviceCgiTarget& target, const std::string& pathAndQuery, std::string* body);

// Tells the operator that the device's web server did not answer (UI text 11204).
void ShowDeviceCgiUnreachable();
