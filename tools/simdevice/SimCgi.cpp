/*
 * Plays the web interface of a simulated device with a settings page and a query page. The
 * settings page only reads; the query page runs its items in order against the configuration and a
 * state that the caller owns. That state carries effects from one item to the next and on to later
 * requests, above all the selected channel, which decides whose data the channel questions return.
 */
#include "SimCgi.h"

#include <QtCore/QList>

namespace {

bool ToInt(const QByteArray& text, int low, int high, int& value) {
    // toInt gives 0 for text that is no number, so the flag is needed to tell that from a real
    // "0".
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

QByteArray Line(const char* name, const QString& value) { return QByteArray(name) + '=' + value.toUtf8() + '\n'; }

}  // namespace

SimCgiAnswer SimCgi::Answer(const SimDeviceConfig& config, SimDeviceState& state, const QByteArray& path,
                            const QByteArray& query) {
    if (path == "/ini.htm") return IniPage(config, state);
    if (path == "/vb.htm") return VbQuery(config, state, query);
    return SimCgiAnswer{404, "not found\n"};
}

SimCgiAnswer SimCgi::IniPage(const SimDeviceConfig& config, const SimDeviceState& state) {
    QByteArray body = "<html><body>\n";
    const auto add = [&body](const char* name, const QString& value) {
        body += QByteArray(name) + '=' + value.toUtf8() + "<br>\n";
    };
    add("devicename", config.name);
    add("devicetype", config.kind);
    add("httpport", QString::number(config.httpPort));
    add("channelnum", QString::number(config.channelCount()));
    add("ircutmode", QString::number(state.ircutMode));
    body += "</body></html>\n";
    return SimCgiAnswer{200, body};
}

SimCgiAnswer SimCgi::VbQuery(const SimDeviceConfig& config, SimDeviceState& state, const QByteArray& query) {
    QByteArray out;
    // Items run from left to right, so "getchannelnum=1&getchandeviceip" selects channel 1 and
    // then answers with that channel's ip.
    for (const QByteArray& item : query.split('&')) {
        if (item.isEmpty()) continue;
        const qsizetype equals = item.indexOf('=');
        // Kept apart from an empty value: "ircutmode" asks for the mode, while "ircutmode=" tries
        // to set it and is refused.
        const bool hasValue = equals >= 0;
        const QByteArray name = hasValue ? item.left(equals) : item;
        const QByteArray value = hasValue ? item.mid(equals + 1) : QByteArray();
        // The first refused item ends the query. The output of earlier items is dropped, but their
        // changes to the state remain.
        if (!VbItem(config, state, name, value, hasValue, out)) return SimCgiAnswer{400, "NG " + name + '\n'};
    }
    // Reached with no output when the query is empty or holds just items without an answer, such
    // as videocodec.
    if (out.isEmpty()) out = "OK\n";
    return SimCgiAnswer{200, out};
}

bool SimCgi::VbItem(const SimDeviceConfig& config, SimDeviceState& state, const QByteArray& name,
                    const QByteArray& value, bool hasValue, QByteArray& out) {
    // Looked up anew for each item, so a selection made earlier in the query counts. The index
    // must be valid even for items that do not use the channel.
    const SimChannelConfig& selected = config.channels.at(state.selectedChannel);
    int number = 0;
    // The stream codec choice that accompanies the NVR questions; nothing to answer.
    if (name == "videocodec") return hasValue && ToInt(value, 0, 9, number);
    if (name == "getchannelnum") {
        // Channels count from 0: with four of them, 3 is accepted and 4 refused.
        if (!hasValue || !ToInt(value, 0, config.channelCount() - 1, number)) return false;
        state.selectedChannel = number;
        out += "OK getchannelnum\n";
        return true;
    }
    const QList<QPair<const char*, QString>> questions{{"getchandeviceip", selected.ip},
                                                       {"getchanusername", selected.user},
                                                       {"getchanuserpwd", selected.password}};
    for (const auto& [question, answer] : questions) {
        if (name != question) continue;
        // These can only be asked; giving a value is an error.
        if (hasValue) return false;
        out += Line(question, answer);
        return true;
    }
    if (name == "ircutmode") {
        if (!hasValue) {
            out += Line("ircutmode", QString::number(state.ircutMode));
            return true;
        }
        if (!ToInt(value, 0, 99, state.ircutMode)) return false;
        out += "OK ircutmode\n";
        return true;
    }
    // Pairs each name with the state field it sets. The pointers refer to the caller's state, so
    // the table is built on each call.
    const QList<QPair<const char*, int*>> ptz{{"setptzchannel", &state.ptzChannel},
                                              {"setptzspeed", &state.ptzSpeed},
                                              {"setptzpreset", &state.ptzPreset},
                                              {"setptzopera", &state.ptzOperation}};
    for (const auto& [ptzName, field] : ptz) {
        if (name != ptzName) continue;
        if (!hasValue || !ToInt(value, 0, 255, *field)) return false;
        out += "OK " + name + '\n';
        return true;
    }
    // An unknown name is refused, which VbQuery turns into a 400 answer naming it.
    return false;
}
