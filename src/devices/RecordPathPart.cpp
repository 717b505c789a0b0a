/*
 * RecordPathPart rewrites a text into a single path component, while IsPlainHostAddress changes
 * nothing and only accepts or refuses.
 */
#include "devices/RecordPathPart.h"

QString RecordPathPart(QString text) {
    // Replaced one for one, so the length stays the same, but "a/b" and "a_b" give the same
    // result.
    for (QChar& c : text)
        if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) c = '_';
    if (text == QLatin1String(".") || text == QLatin1String("..")) return QStringLiteral("_");
    return text;
}

namespace {

bool IsHostNameChar(QChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool IsIpv6Char(QChar c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

bool AllOf(const QString& text, bool (*test)(QChar)) {
    for (QChar c : text)
        if (!test(c)) return false;
    return true;
}

}  // namespace

bool IsPlainHostAddress(const QString& address) {
    constexpr int kMaxHostChars = 253;
    if (address.isEmpty() || address.size() > kMaxHostChars) return false;
    // Two colons or more mean IPv6, judged by its characters alone. A single colon, as in
    // "host:80", falls through to the host name test and is refused.
    if (address.count(QLatin1Char(':')) >= 2) return AllOf(address, IsIpv6Char);
    if (!AllOf(address, IsHostNameChar)) return false;
    // Every dot separates two labels: no empty label, so no "." or ".." either.
    for (const QString& label : address.split(QLatin1Char('.')))
        if (label.isEmpty()) return false;
    return true;
}
