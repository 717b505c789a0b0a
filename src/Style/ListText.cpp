/*
 * Turns dotted addresses into sortable numbers and converts column widths to and from a
 * little-endian byte record. A record made here parses back to the same widths when the same
 * column count is asked for.
 */
#include "Style/ListText.h"

#include <QtCore/QtEndian>

namespace {

// The value of the leading digits of text from index at, wrapping like the 32-bit arithmetic
// it stands for; 0 when there are none.
std::uint32_t LeadingNumber(const QString& text, qsizetype at, qsizetype end) {
    std::uint32_t value = 0;
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the ASCII bound.
    for (; at < end && text[at].isDigit() && text[at].unicode() < 128; ++at)
        value = value * 10 + std::uint32_t(text[at].unicode() - '0');
    return value;
}

}  // namespace

std::uint32_t AddressSortKey(const QString& text) {
    std::uint32_t parts[4] = {0, 0, 0, 0};
    qsizetype at = 0;
    for (int i = 0; i < 4 && at <= text.size(); ++i) {
        // The fourth part is not split at a further dot; its digits simply end there.
        qsizetype dot = i < 3 ? text.indexOf(QLatin1Char('.'), at) : -1;
        const qsizetype end = dot < 0 ? text.size() : dot;
        parts[i] = LeadingNumber(text, at, end);
        if (dot < 0) break;
        at = dot + 1;
    }
    return ((parts[0] * 256u | parts[1]) * 256u | parts[2]) * 256u | (parts[3] & 255u);
}

std::optional<std::vector<int>> ParseColumnWidthRecord(const QByteArray& record, int columnCount) {
    if (record.size() < 4) return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(record.constData());
    const qint32 count = qFromLittleEndian<qint32>(bytes);
    // Two columns need at least 12 bytes; bytes beyond the last width are ignored.
    if (count != columnCount || count < 0 || record.size() < 4 + qsizetype(count) * 4) return std::nullopt;
    std::vector<int> widths;
    for (int i = 0; i < count; ++i) widths.push_back(qFromLittleEndian<qint32>(bytes + 4 + i * 4));
    return widths;
}

QByteArray MakeColumnWidthRecord(const std::vector<int>& widths) {
    QByteArray record(4 + qsizetype(widths.size()) * 4, '\0');
    auto* bytes = reinterpret_cast<uchar*>(record.data());
    qToLittleEndian<qint32>(qint32(widths.size()), bytes);
    for (size_t i = 0; i < widths.size(); ++i) qToLittleEndian<qint32>(widths[i], bytes + 4 + i * 4);
    return record;
}
