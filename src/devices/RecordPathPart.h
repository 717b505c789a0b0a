#pragma once
// Device names and addresses become parts of record paths (the device folder and the file
// name). Whatever the row holds, such a part names one entry inside its folder.
#include <QtCore/QString>

// Separators and control characters become '_'; "." and ".." become "_".
QString RecordPathPart(QString text);

// A host name, an IPv4 address or an IPv6 address, and nothing more: no path, query,
// port, user or blank. Empty is not a host.
bool IsPlainHostAddress(const QString& address);
