#pragma once
// A report list that sorts its rows when a column header is clicked (again: the other way),
// shows the sort arrow, renumbers column 0 after every sort, and turns column 0's header into a
// check-all box. Each row keeps its own copy of its texts to sort on; column 3 sorts as a dotted
// IPv4 address. Column widths may come from the profile's "ListCtrls" section.
#include "Style/CSortHeaderCtrl.h"

#include <QtCore/QStringList>
#include <QtWidgets/QTreeWidget>
#include <vector>

// The profile key of the lists' column widths (entry: the control identifier in decimal,
// value: the width record as hex text).
extern const QString kListCtrlsProfileKey;

// A row: the list's copies of its cell texts and the caller's value.
class SortListItem : public QTreeWidgetItem {
public:
    explicit SortListItem(const QStringList& texts);
    std::vector<QString> texts;
    quint32 userValue = 0;
    bool operator<(const QTreeWidgetItem& other) const override;
};

class CSortListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kAddressColumn = 3;

    explicit CSortListCtrl(QWidget* parent = nullptr, int controlId = 0);

    int ControlId() const { return m_controlId; }
    bool SetHeadings(const QString& text);
    // Reads the widths from the profile; a record for another number of columns is ignored.
    void LoadColumnInfo(int columnCount);
    // Turns column 0's header into the check-all box; once.
    bool Init();
    bool IsInitialised() const { return m_initialised; }
    // Rows get check boxes (the list's check-box style); on by default.
    void SetCheckBoxes(bool on) { m_checkBoxes = on; }

    int AddItem(const QStringList& texts);
    bool SetItemText(int row, int column, const QString& text);
    bool SetItemData(int row, quint32 value);
    quint32 GetItemData(int row) const;
    void DeleteAllItems();
    void Sort(int column, bool ascending);
    // Negative, zero or positive as a sorts before, with or after b in that direction.
    static int CompareFunction(const SortListItem& a, const SortListItem& b, int column, bool ascending);

    // What a click on a column header does (column 0: the check-all box; others: sort, renumber).
    void OnColumnClick(int column);

    CSortHeaderCtrl* Header() const { return m_header; }
    int SortColumn() const { return m_sortColumn; }
    bool Ascending() const { return m_ascending; }

private:
    SortListItem* Row(int row) const;

    int m_controlId;
    bool m_initialised = false;
    bool m_checkBoxes = true;
    CSortHeaderCtrl* m_header;
    int m_columnCount = 0;
    int m_sortColumn = -1;
    bool m_ascending = true;
};
