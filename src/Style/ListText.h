#pragma once
// The text rules of the check-box and sortable lists, as pure functions: the heading text that
// declares their columns, the dotted-address order of the sortable list's column 3, and the
// column-width record kept in the profile.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <optional>
#include <vector>

struct ListHeading {
    QString name;
    int width = 0;
    bool operator==(const ListHeading&) const = default;
};

// "Name,80;Other,120" (a final ";" may be left out): one column per entry; the width is the
// entry's leading digits after the comma (none gives 0, too many saturate); a trailing name
// without a comma gives no column.
std::vector<ListHeading> ParseListHeadings(const QString& text);

// A dotted IPv4 address as a number that sorts as the address does: the text is split at its
// first three dots, each part read as its leading decimal digits (missing parts and parts
// without digits count 0), then ((a x 256 | b) x 256 | c) x 256 | (d & 255) in 32 bits.
std::uint32_t AddressSortKey(const QString& text);

// The widths of a profile record: a 32-bit count then one 32-bit width per column,
// little-endian. Empty when the count is not columnCount or the record is shorter than its count.
std::optional<std::vector<int>> ParseColumnWidthRecord(const QByteArray& record, int columnCount);
QByteArray MakeColumnWidthRecord(const std::vector<int>& widths);
