#pragma once
// The CGI pages of a simulated device: "ini.htm" (device parameters, one "name=value<br>" line
// each) and "vb.htm" (a query of settings and questions, answered line by line). Pure logic over
// the device's state, without sockets, so it can be read and changed in one place.
#include "SimConfig.h"

#include <QtCore/QByteArray>

struct SimCgiAnswer {
    int status = 200;  // 200, or 400 for a query the device does not understand, 404 for no page
    QByteArray body;
};

// What a device remembers between requests.
struct SimDeviceState {
    int ircutMode = 3;
    int selectedChannel = 0;  // chosen by "getchannelnum", answered by "getchan..." questions
    int ptzChannel = -1;      // last PTZ command received
    int ptzSpeed = -1;
    int ptzPreset = -1;
    int ptzOperation = -1;
};

class SimCgi {
public:
    // path without query ("/ini.htm"), query as sent (not decoded), state changed by settings.
    static SimCgiAnswer Answer(const SimDeviceConfig& config, SimDeviceState& state, const QByteArray& path,
                               const QByteArray& query);

private:
    static SimCgiAnswer IniPage(const SimDeviceConfig& config, const SimDeviceState& state);
    static SimCgiAnswer VbQuery(const SimDeviceConfig& config, SimDeviceState& state, const QByteArray& query);
    // One "name[=value]" item of a vb.htm query; appends its answer line or returns false.
    static bool VbItem(const SimDeviceConfig& config, SimDeviceState& state, const QByteArray& name,
                       const QByteArray& value, bool hasValue, QByteArray& out);
};
