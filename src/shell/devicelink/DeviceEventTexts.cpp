#include "shell/devicelink/DeviceEventTexts.h"

#include "devices/CIDevice.h"
#include "foundation/EventTextTable.h"

DeviceTag DeviceTag::Of(CIDevice* channel) {
    DeviceTag tag;
    if (!channel) return tag;
    CIDevice* device = channel->GetParent() ? channel->GetParent() : channel;
    tag.name = device->GetName();
    tag.address = device->GetIP();
    tag.port = device->GetPort();
    return tag;
}

QString EventText(int code) {
    std::string text;
    g_EventTextTable.GetText(code, text);
    return QString::fromStdString(text);
}

QString DeviceText(const QString& pattern, const QString& head, const DeviceTag& device, const QString& tail) {
    // Filled in one pass, so a "%1" inside a device name stays text; patterns without a tail
    // take four values (Qt warns about a value left over).
    const QString port = QString::number(device.port);
    if (pattern.contains(QLatin1String("%5"))) return pattern.arg(head, device.name, device.address, port, tail);
    return pattern.arg(head, device.name, device.address, port);
}

QString DeviceEventLine(int code, const DeviceTag& device) {
    return DeviceText(QStringLiteral("%1 %2(%3_%4)"), EventText(code), device);
}

QString ChannelLabel(CIDevice* channel) {
    const DeviceTag device = DeviceTag::Of(channel);
    // One pass: a "%1" inside a name stays text.
    const QString label = QStringLiteral("%1(%2_%3)").arg(device.name, device.address, QString::number(device.port));
    if (!channel || !channel->GetParent() || channel->GetName().isEmpty()) return label;
    return label + QLatin1Char(' ') + channel->GetName();
}

QString ChannelEventLine(int code, CIDevice* channel) { return EventText(code) + QLatin1Char(' ') + ChannelLabel(channel); }
