#pragma once
// The history dialog's result list as a model: rows appended slice by slice while the statement is
// read, numbered from 1 (newest first), with the columns the UI text gives. A list scrolled to the
// end of what is read asks for more through canFetch and fetch.
//
// The model counts every row read but holds only a window of them around the rows the list shows:
// rows are kept in blocks, each knowing the slice it came from and its place there, and a block
// far from the rows shown lets its rows go. When the list comes back to a block let go, its rows
// are read again by that slice's time bounds (served by the time index) a tick at a time, so
// scrolling through millions of rows holds a few thousand, and the list shows the same rows in the
// same places either way. Until a block is back, its rows show their number only.
#include "localplay/LogQueryStatement.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QTimer>
#include <functional>
#include <vector>

struct LogRow {
    QString time;
    QString user;
    QString kind;
    QString detail;
};

// The exclusive time bounds of one slice of a reading.
struct LogSliceBounds {
    QString floor;
    QString top;
};

class LogRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kHeldRows = 6000;  // held at most, around the rows shown
    static constexpr int kBlockRows = 500;

    explicit LogRowModel(QObject* parent = nullptr);

    void SetColumns(std::vector<ListColumn> columns);
    const std::vector<ListColumn>& Columns() const { return m_columns; }
    void Clear();
    // A slice's rows as read, after those appended before.
    void Append(std::vector<LogRow> rows, const LogSliceBounds& slice);
    // The rows the list shows (first to last): the window moves to them; rows of theirs not held
    // are read again.
    void ShowRows(int first, int last);
    // Rows held now, and the most that may be (tests set a smaller window).
    int HeldRows() const { return m_held; }
    void SetWindow(int heldRows, int blockRows);
    // A row's cells, empty while it is not held.
    LogRow Row(int index) const;
    bool IsHeld(int index) const;
    // One tick's reading again of blocks near the rows shown, until its time is spent.
    void ReadBackSome();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    std::function<bool()> canFetch;
    std::function<void()> fetch;
    // Reads count rows from offset on of a slice again; false when it cannot.
    std::function<bool(const LogSliceBounds& slice, int offset, int count, std::vector<LogRow>* rows)> readBack;

private:
    struct Block {
        LogSliceBounds slice;
        int sliceOffset = 0;  // the block's first row's place in its slice
        int firstRow = 0;     // in the list
        int count = 0;
        bool held = false;
        bool unreadable = false;  // reading it again failed: it shows numbers only
        std::vector<LogRow> rows;  // while held; fewer than count when rows were purged since
    };

    int BlockOf(int row) const;
    // How far a block lies from the rows shown, in rows.
    int DistanceFromShown(const Block& block) const;
    // Lets the blocks farthest from the rows shown go until the window holds its most.
    void LetFarBlocksGo();
    void Release(Block& block);
    // The nearest block around the rows shown that is not held; -1 when every one is.
    int NextBlockToReadBack() const;

    std::vector<ListColumn> m_columns;
    std::vector<Block> m_blocks;
    std::vector<int> m_heldBlocks;
    int m_rowCount = 0;
    int m_held = 0;
    int m_heldMost = kHeldRows;
    int m_blockRows = kBlockRows;
    int m_shownFirst = 0;
    int m_shownLast = 0;
    QTimer m_readBackTimer;
};
