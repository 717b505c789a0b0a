/*
 * Presents a long log list as a table while holding just part of its rows in memory. Append cuts
 * incoming rows into blocks that remember their slice and offset, and blocks far from the shown
 * rows lose their contents once too many rows are held. ShowRows reports the visible range and
 * starts a timer that fetches missing nearby blocks through the readBack callback. The row count
 * never shrinks when contents are released, so row numbers and the scroll range stay put. m_held
 * and m_heldBlocks must change together with each block's held flag.
 */
#include "localplay/LogRowModel.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QColor>
#include <algorithm>

namespace {

constexpr int kReadBackTickMs = 20;  // of the UI thread per tick

}  // namespace

LogRowModel::LogRowModel(QObject* parent) : QAbstractTableModel(parent) {
    // With interval 0 the timer fires on each pass of the event loop, so reading back alternates
    // with input and painting.
    m_readBackTimer.setInterval(0);
    connect(&m_readBackTimer, &QTimer::timeout, this, &LogRowModel::ReadBackSome);
}

void LogRowModel::SetColumns(std::vector<ListColumn> columns) {
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void LogRowModel::SetWindow(int heldRows, int blockRows) {
    // At least one row per block, or the loop in Append would never advance.
    m_blockRows = std::max(1, blockRows);
    m_heldMost = std::max(heldRows, 4 * m_blockRows);
}

void LogRowModel::Clear() {
    beginResetModel();
    m_readBackTimer.stop();
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_heldBlocks.clear();
    m_rowCount = 0;
    m_held = 0;
    m_shownFirst = m_shownLast = 0;
    endResetModel();
}

void LogRowModel::Append(std::vector<LogRow> rows, const LogSliceBounds& slice) {
    // beginInsertRows needs a last row that is not before the first, so an empty batch must not
    // reach it.
    if (rows.empty()) return;
    const int count = int(rows.size());
    beginInsertRows(QModelIndex(), m_rowCount, m_rowCount + count - 1);
    for (int offset = 0; offset < count; offset += m_blockRows) {
        Block block;
        block.slice = slice;
        // Counted from the start of this batch, because readBack finds the rows by slice and
        // offset. With blocks of 100 rows, a batch of 250 gives offsets 0, 100 and 200 with counts
        // 100, 100 and 50.
        block.sliceOffset = offset;
        // m_rowCount still has its old value here. Blocks therefore follow each other in rising
        // row order without gaps, which the binary search in BlockOf relies on.
        block.firstRow = m_rowCount + offset;
        block.count = std::min(m_blockRows, count - offset);
        block.held = true;
        block.rows.assign(std::make_move_iterator(rows.begin() + offset),
                          std::make_move_iterator(rows.begin() + offset + block.count));
        m_held += block.count;
        m_heldBlocks.push_back(int(m_blocks.size()));
        m_blocks.push_back(std::move(block));
    }
    m_rowCount += count;
    endInsertRows();
    LetFarBlocksGo();
}

void LogRowModel::ShowRows(int first, int last) {
    m_shownFirst = std::max(0, first);
    m_shownLast = std::max(m_shownFirst, last);
    LetFarBlocksGo();
    if (NextBlockToReadBack() >= 0 && !m_readBackTimer.isActive()) m_readBackTimer.start();
}

int LogRowModel::BlockOf(int row) const {
    if (row < 0 || row >= m_rowCount) return -1;
    // Finds the first block that starts after the row; the one before it holds the row. With
    // blocks starting at 0, 100 and 200, row 150 finds index 2 and answers 1.
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), row,
                                        [](int r, const Block& block) { return r < block.firstRow; });
    return int(after - m_blocks.begin()) - 1;
}

// Rows between the block and the shown range, 0 when they overlap. With rows 300 to 340 shown, a
// block of rows 100 to 199 is 101 away.
int LogRowModel::DistanceFromShown(const Block& block) const {
    const int last = block.firstRow + block.count - 1;
    if (last < m_shownFirst) return m_shownFirst - last;
    if (block.firstRow > m_shownLast) return block.firstRow - m_shownLast;
    return 0;
}

void LogRowModel::LetFarBlocksGo() {
    if (m_held <= m_heldMost) return;
    // Nearest first, so the farthest block stands at the back, where it can be popped cheaply.
    std::sort(m_heldBlocks.begin(), m_heldBlocks.end(), [this](int a, int b) {
        return DistanceFromShown(m_blocks[size_t(a)]) < DistanceFromShown(m_blocks[size_t(b)]);
    });
    // A block within one block's rows of those shown stays: the list may step onto it next.
    while (m_held > m_heldMost && !m_heldBlocks.empty() &&
           DistanceFromShown(m_blocks[size_t(m_heldBlocks.back())]) > m_blockRows) {
        Release(m_blocks[size_t(m_heldBlocks.back())]);
        m_heldBlocks.pop_back();
    }
}

void LogRowModel::Release(Block& block) {
    // Takes off the rows really held, which may be fewer than block.count after a short read back.
    // The count itself stays, as the block keeps its place in the list.
    m_held -= int(block.rows.size());
    block.held = false;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<LogRow>().swap(block.rows);
}

int LogRowModel::NextBlockToReadBack() const {
    if (m_rowCount == 0) return -1;
    // Looks one block's rows beyond the shown range on both sides. This matches the limit in
    // LetFarBlocksGo, so a block just read back is not released again while the shown range stays
    // the same. Widening one without the other could make blocks load and drop in turn.
    const int from = BlockOf(std::max(0, m_shownFirst - m_blockRows));
    const int to = BlockOf(std::min(m_rowCount - 1, m_shownLast + m_blockRows));
    if (from < 0 || to < 0) return -1;
    int nearest = -1;
    for (int b = from; b <= to; ++b) {
        const Block& block = m_blocks[size_t(b)];
        // Unreadable blocks are passed over, otherwise a failed read would be tried again on each
        // tick and the timer would never stop.
        if (block.held || block.unreadable) continue;
        if (nearest < 0 || DistanceFromShown(block) < DistanceFromShown(m_blocks[size_t(nearest)])) nearest = b;
    }
    return nearest;
}

// Reads at least one block per tick and goes on until the time is used up. The timer is left
// running then, and stops once nothing nearby is missing or no callback is set.
void LogRowModel::ReadBackSome() {
    QElapsedTimer tick;
    tick.start();
    for (;;) {
        const int b = NextBlockToReadBack();
        if (b < 0 || !readBack) {
            m_readBackTimer.stop();
            return;
        }
        // A reference into m_blocks, used again after the callback; readBack must therefore not
        // append to or clear the model.
        Block& block = m_blocks[size_t(b)];
        std::vector<LogRow> rows;
        if (readBack(block.slice, block.sliceOffset, block.count, &rows)) {
            // Rows purged since they were first read leave the block short: its last rows stay empty.
            if (int(rows.size()) > block.count) rows.resize(size_t(block.count));
            block.rows = std::move(rows);
            block.held = true;
            m_held += int(block.rows.size());
            m_heldBlocks.push_back(b);
        } else {
            // Stays set until Clear drops the blocks; the cells beyond the row number remain
            // empty.
            block.unreadable = true;
        }
        // Sent after a failure too. Only contents change, so no rows are inserted or removed.
        emit dataChanged(index(block.firstRow, 0), index(block.firstRow + block.count - 1, std::max(0, columnCount() - 1)));
        LetFarBlocksGo();
        if (tick.elapsed() >= kReadBackTickMs) return;
    }
}

bool LogRowModel::IsHeld(int index) const {
    const int b = BlockOf(index);
    if (b < 0) return false;
    const Block& block = m_blocks[size_t(b)];
    // The second test covers a block that came back short: its missing last rows count as not
    // held.
    return block.held && index - block.firstRow < int(block.rows.size());
}

// Answers an empty LogRow for a row that is not in memory, so callers need IsHeld to tell it from
// a real one.
LogRow LogRowModel::Row(int index) const {
    if (!IsHeld(index)) return {};
    const Block& block = m_blocks[size_t(BlockOf(index))];
    return block.rows[size_t(index - block.firstRow)];
}

int LogRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rowCount; }

int LogRowModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant LogRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rowCount) return {};
    if (role == Qt::ForegroundRole) return QColor(0, 0, 255);
    if (role != Qt::DisplayRole) return {};
    // Five cells are filled; a column beyond them stays empty.
    if (index.column() == 0) return QString::number(index.row() + 1);
    const int b = BlockOf(index.row());
    const Block& block = m_blocks[size_t(b)];
    const int at = index.row() - block.firstRow;
    // A released row draws empty until ReadBackSome reports its block as changed; asking for the
    // cell does not itself start a read.
    if (!block.held || at >= int(block.rows.size())) return {};
    const LogRow& row = block.rows[size_t(at)];
    switch (index.column()) {
    case 1: return row.time;
    case 2: return row.user;
    case 3: return row.kind;
    case 4: return row.detail;
    default: return {};
    }
}

QVariant LogRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= int(m_columns.size())) return {};
    return m_columns[size_t(section)].heading;
}

// Both callbacks are optional: without canFetch the view is told that there is nothing more, and
// without fetch a request does nothing.
bool LogRowModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && canFetch && canFetch(); }

void LogRowModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid() && fetch) fetch();
}
