#pragma once
// The text rules of the sortable list, as pure functions: the dotted-address order of its
// column 3 and the column-width record kept in the profile. The heading texts that declare a
// list's columns are read by ParseListColumns (foundation/global.h).
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <optional>
#include <vector>

// A dotted IPv4 address as a number that sorts as the address does: the text is split at its
// first three dots, each part read as its leading decimal digits (missing parts and parts
// without digits count 0), then ((a x 256 | b) x 256 | c) x 256 | (d & 255) in 32 bits.
std::uint32_t AddressSortKey(const QString& text);

// The widths of a profile record: a 32-bit count then one 32-bit width per column,
// little-endian. Empty when the count is not columnCount or the record is shorter than its count.
std::optional<std::vector<int>> ParseColumnWidthRecord(const QByteArray& record, int columnCount);
QByteArray MakeColumnWidthRecord(const std::vector<int>& widths);
