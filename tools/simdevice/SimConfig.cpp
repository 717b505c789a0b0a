/*
 * Turns text settings into SimDeviceConfig values. ParseDeviceDescription and LoadConfigFile both
 * reduce their input to a map of keys and values and hand it to ApplyDeviceSettings, which checks
 * the values and fills the config. It takes the channel count first, then the other keys in the
 * map's sorted order, and stops at the first one it refuses, with a message in error. Values are
 * stored while they are checked, so after a false return the config may be partly changed and must
 * be discarded. One table of behaviour names serves both parsing and printing.
 */
#include "SimConfig.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>

#include <arpa/inet.h>

namespace {

constexpr int kMaxChannels = 64;

// Built on the first call and shared afterwards. A behaviour needs a row here to be settable by
// name; without one BehaviourName gives an empty string.
const QList<QPair<SimBehaviour, QString>>& BehaviourNames() {
    static const QList<QPair<SimBehaviour, QString>> names{
        {SimBehaviour::Normal, QStringLiteral("normal")},      {SimBehaviour::NoAnswer, QStringLiteral("noanswer")},
        {SimBehaviour::Slow, QStringLiteral("slow")},          {SimBehaviour::Unauthorized, QStringLiteral("401")},
        {SimBehaviour::Not200, QStringLiteral("no200")},       {SimBehaviour::HugeLength, QStringLiteral("hugelength")},
        {SimBehaviour::EndlessBody, QStringLiteral("endless")}};
    return names;
}

// Both bounds are inclusive. value is written even when the result is false: text that is no
// number leaves 0 there, a number out of range leaves that number.
bool ToInt(const QString& text, int low, int high, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

bool IsDottedIPv4(const QString& text) {
    in_addr parsed{};
    return inet_pton(AF_INET, text.toLatin1().constData(), &parsed) == 1;
}

bool IsDeviceKind(const QString& kind) {
    return kind == QLatin1String("ipc") || kind == QLatin1String("nvr") || kind == QLatin1String("transfer");
}

QString DefaultChannelUser(int number) { return QStringLiteral("chuser%1").arg(number); }
QString DefaultChannelPassword(int number) { return QStringLiteral("chpass%1").arg(number); }

// Shrinking drops channels from the end and growing appends behind the existing ones, so the
// channels that stay keep their values. From the single default channel, a count of 3 adds chuser2
// and chuser3.
void ResizeChannels(SimDeviceConfig& config, int count) {
    while (config.channelCount() > count) config.channels.removeLast();
    while (config.channelCount() < count) {
        const int number = config.channelCount() + 1;
        config.channels.append(SimChannelConfig{QStringLiteral("127.0.0.1"), DefaultChannelUser(number),
                                                DefaultChannelPassword(number)});
    }
}

// "ch3.user" -> channel index 2 and field "user".
bool ApplyChannelKey(const QString& key, const QString& value, SimDeviceConfig& config, QString& error) {
    static const QRegularExpression pattern(QStringLiteral("^ch(\\d+)\\.(ip|user|password)$"));
    const auto match = pattern.match(key);
    if (!match.hasMatch()) {
        error = QStringLiteral("unknown key \"%1\"").arg(key);
        return false;
    }
    const int number = match.captured(1).toInt();
    // A number too long for an int converts to 0, so it is refused here together with "ch0".
    if (number < 1 || number > config.channelCount()) {
        error = QStringLiteral("channel %1 does not exist (set channels first)").arg(number);
        return false;
    }
    SimChannelConfig& channel = config.channels[number - 1];
    const QString field = match.captured(2);
    if (field == QLatin1String("ip")) channel.ip = value;
    else if (field == QLatin1String("user")) channel.user = value;
    else channel.password = value;
    return true;
}

}  // namespace

// An unknown name leaves behaviour as it was, so the caller must look at the result before using
// it.
bool ParseBehaviour(const QString& name, SimBehaviour& behaviour) {
    for (const auto& [value, text] : BehaviourNames()) {
        if (text == name) {
            behaviour = value;
            return true;
        }
    }
    return false;
}

QString BehaviourName(SimBehaviour behaviour) {
    for (const auto& [value, text] : BehaviourNames())
        if (value == behaviour) return text;
    return QString();
}

// "<count>x<seconds>": files per channel and their length; all of them fit into one day.
static bool ParseRecordSpread(const QString& value, SimDeviceConfig& config) {
    const QStringList parts = value.split(QLatin1Char('x'));
    int count = 0, seconds = 0;
    if (parts.size() != 2 || !ToInt(parts[0], 0, 10000, count) || !ToInt(parts[1], 1, 3600, seconds)) return false;
    // 24x3600 makes exactly 86400 and passes; 25x3600 makes 90000 and is refused. A count of 0
    // passes with any valid length. Both fields are written only after this check, so a refused
    // text changes neither.
    if (static_cast<long long>(count) * seconds > 86400) return false;
    config.recordCount = count;
    config.recordSeconds = seconds;
    return true;
}

bool ApplyDeviceSettings(const QMap<QString, QString>& settings, SimDeviceConfig& config, QString& error) {
    // The channel count first, so per-channel keys find their channel whatever the order.
    if (settings.contains(QStringLiteral("channels"))) {
        int count = 0;
        if (!ToInt(settings.value(QStringLiteral("channels")), 1, kMaxChannels, count)) {
            error = QStringLiteral("channels must be 1 to %1").arg(kMaxChannels);
            return false;
        }
        ResizeChannels(config, count);
    }
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        const QString& key = it.key();
        const QString& value = it.value();
        bool ok = true;
        if (key == QLatin1String("channels")) continue;
        // Several branches store the value and test it in one expression, so a refused value is
        // already in config when false is returned. The port keys start at 0, so the -1 of
        // recordPort and rtspPort (no server) lasts only while their keys are absent. The last
        // branch tries the key as a channel key and returns at once on failure, because
        // ApplyChannelKey has already set its own message.
        if (key == QLatin1String("name")) ok = !(config.name = value).isEmpty();
        else if (key == QLatin1String("kind")) ok = IsDeviceKind(config.kind = value);
        else if (key == QLatin1String("ip")) ok = IsDottedIPv4(config.address = value);
        else if (key == QLatin1String("http")) ok = ToInt(value, 0, 65535, config.httpPort);
        else if (key == QLatin1String("stream")) ok = ToInt(value, 0, 65535, config.streamPort);
        else if (key == QLatin1String("recport")) ok = ToInt(value, 0, 65535, config.recordPort);
        else if (key == QLatin1String("nvr")) ok = (config.nvrForm = value) == QLatin1String("pc") || value == QLatin1String("linux");
        else if (key == QLatin1String("recsource")) config.recordSource = value;
        else if (key == QLatin1String("records")) ok = ParseRecordSpread(value, config);
        else if (key == QLatin1String("recday")) ok = (config.recordDay = QDate::fromString(value, Qt::ISODate)).isValid();
        else if (key == QLatin1String("user")) config.user = value;
        else if (key == QLatin1String("password")) config.password = value;
        else if (key == QLatin1String("ircut")) ok = ToInt(value, 0, 99, config.ircutMode);
        else if (key == QLatin1String("mode")) ok = ParseBehaviour(value, config.behaviour);
        else if (key == QLatin1String("delay")) ok = ToInt(value, 0, 3600000, config.delayMs);
        else if (key == QLatin1String("rtsp")) ok = ToInt(value, 0, 65535, config.rtspPort);
        else if (key == QLatin1String("video")) ok = (config.video = value) == QLatin1String("normal") || value == QLatin1String("garbage");
        else if (key == QLatin1String("seed")) config.videoSeed = value.toULongLong(&ok);
        else if (key == QLatin1String("lan")) ok = QRegularExpression(QStringLiteral("^[ABC]*$")).match(config.lanForms = value).hasMatch();
        else if (key == QLatin1String("lanip")) config.lanAddress = value;
        else if (key == QLatin1String("lanmodel")) ok = ToInt(value, 0, 100000, config.lanModel);
        else if (key == QLatin1String("lankind")) config.lanKind = value;
        else if (key == QLatin1String("lanflag")) ok = ToInt(value, 0, 255, config.lanFlag);
        else if (key == QLatin1String("lanclass")) ok = ToInt(value, 0, 100000, config.lanClass);
        else if (key == QLatin1String("landevport")) ok = ToInt(value, 0, 65535, config.lanDevicePort);
        else if (key == QLatin1String("lansend")) ok = (config.lanBroadcast = value == QLatin1String("broadcast")) || value == QLatin1String("unicast");
        else if (!ApplyChannelKey(key, value, config, error)) return false;
        if (!ok) {
            // The two-argument arg() fills both places in one pass, so a value that itself
            // contains "%2" is shown unchanged.
            error = QStringLiteral("bad value \"%1\" for %2").arg(value, key);
            return false;
        }
    }
    // A device on its own address announces that address, as a real one would.
    if (settings.contains(QStringLiteral("ip")) && !settings.contains(QStringLiteral("lanip")))
        config.lanAddress = config.address;
    return true;
}

bool ParseDeviceDescription(const QString& description, SimDeviceConfig& config, QString& error) {
    QMap<QString, QString> settings;
    // The split comes before any look at the values, so a value cannot contain a comma. Empty
    // items, as in "a=1,,b=2", are skipped, and an empty description succeeds without changing
    // config.
    for (const QString& item : description.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // Refuses an item without "=" (-1) as well as one with nothing before it (0).
        if (equals <= 0) {
            error = QStringLiteral("\"%1\" is not key=value").arg(item);
            return false;
        }
        // Only the first "=" separates, so "password=a=b" gives the value "a=b". The key is
        // trimmed but the value keeps its spaces; when a key is repeated the last one wins.
        settings.insert(item.left(equals).trimmed(), item.mid(equals + 1));
    }
    return ApplyDeviceSettings(settings, config, error);
}

bool LoadConfigFile(const QString& path, QList<SimDeviceConfig>& devices, QString& error) {
    // QSettings treats a missing file as an empty one, which would end as success with no devices,
    // so readability is checked first.
    if (!QFileInfo(path).isReadable()) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QSettings file(path, QSettings::IniFormat);
    for (const QString& group : file.childGroups()) {
        file.beginGroup(group);
        // The group name is only the starting value: a "name" key inside the group replaces it in
        // the loop below.
        QMap<QString, QString> settings{{QStringLiteral("name"), group}};
        for (const QString& key : file.childKeys()) settings.insert(key, file.value(key).toString());
        file.endGroup();
        // Each group starts from the defaults, so nothing carries over from the group before. When
        // a later group fails, the devices appended so far stay in the list.
        SimDeviceConfig config;
        if (!ApplyDeviceSettings(settings, config, error)) {
            error = group + QStringLiteral(": ") + error;
            return false;
        }
        devices.append(config);
    }
    return true;
}
