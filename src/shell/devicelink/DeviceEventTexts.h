#pragma once
// The texts the device-event and recording parts write to the operation log and show in the
// notification pop-up: an event text of the current language followed by the channel's device
// (name, address, port) in one of a few fixed shapes.
#include <QtCore/QString>

class CIDevice;

// The device a channel belongs to, as its texts name it.
struct DeviceTag {
    QString name;
    QString address;
    int port = 0;
    // The channel's parent device (the object itself when it has none); empty for null.
    static DeviceTag Of(CIDevice* channel);
};

// The event text of a code in the current language; empty when the table has none.
QString EventText(int code);

// Fills `pattern`: %1 the head text, %2 the device name, %3 its address, %4 its port, %5 the
// tail. One pass, so a name holding "%1" stays as it is.
QString DeviceText(const QString& pattern, const QString& head, const DeviceTag& device,
                   const QString& tail = QString());

// "<event text> <name>(<address>_<port>)", the shape of most device events.
QString DeviceEventLine(int code, const DeviceTag& device);

// "<device name>(<address>_<port>) <channel name>": names the channel itself, so two channels of
// one recorder are told apart. A camera without a parent device, or a channel without a name, is
// named by its device alone.
QString ChannelLabel(CIDevice* channel);
// "<event text> <channel label>".
QString ChannelEventLine(int code, CIDevice* channel);
