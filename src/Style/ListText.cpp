#include "Style/ListText.h"

#include <QtCore/QtEndian>
#include <limits>

namespace {

// The value of the leading digits of text from index at; 0 when there are none.
template <class Number> Number LeadingNumber(const QString& text, qsizetype at, qsizetype end, bool saturate) {
    Number value = 0;
    for (; at < end && text[at].isDigit() && text[at].unicode() < 128; ++at) {
        const Number digit = Number(text[at].unicode() - '0');
        if (saturate && value > (std::numeric_limits<Number>::max() - digit) / 10) return std::numeric_limits<Number>::max();
        value = Number(value * 10 + digit);
    }
    return value;
}

}  // namespace

std::vector<ListHeading> ParseListHeadings(const QString& text) {
    std::vector<ListHeading> columns;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), at);
        if (comma < 0) break;  // a trailing name without a width
        qsizetype end = text.indexOf(QLatin1Char(';'), comma + 1);
        if (end < 0) end = text.size();
        columns.push_back({text.mid(at, comma - at), LeadingNumber<int>(text, comma + 1, end, true)});
        at = end + 1;
    }
    return columns;
}

std::uint32_t AddressSortKey(const QString& text) {
    std::uint32_t parts[4] = {0, 0, 0, 0};
    qsizetype at = 0;
    for (int i = 0; i < 4 && at <= text.size(); ++i) {
        qsizetype dot = i < 3 ? text.indexOf(QLatin1Char('.'), at) : -1;
        const qsizetype end = dot < 0 ? text.size() : dot;
        // Wraps like the 32-bit arithmetic it stands for.
        parts[i] = LeadingNumber<std::uint32_t>(text, at, end, false);
        if (dot < 0) break;
        at = dot + 1;
    }
    return ((parts[0] * 256u | parts[1]) * 256u | parts[2]) * 256u | (parts[3] & 255u);
}

std::optional<std::vector<int>> ParseColumnWidthRecord(const QByteArray& record, int columnCount) {
    if (record.size() < 4) return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(record.constData());
    const qint32 count = qFromLittleEndian<qint32>(bytes);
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
