#pragma once
// A report list whose rows carry check boxes and whose column 0 header carries a check-all box.
// Every state change of a row (check, selection, focus) posts WM_CHECKLIST_CHECK_CHANGED to the
// parent: wParam the control identifier, lParam 1 when every row is checked, else 0. A row
// without a check box counts as checked. Columns come from one heading text
// ("Name,80;Other,120"); rows may be striped in two colours.
#include "Style/CCheckHeadCtrl.h"
#include "Style/ColorRef.h"

#include <QtCore/QSet>
#include <QtWidgets/QTreeWidget>

// The state image of a row: 0 no box, 1 unchecked, 2 checked.
int RowStateImage(const QTreeWidgetItem& item);

class CCheckListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CCheckListCtrl(QWidget* parent = nullptr, int controlId = 0);
    ~CCheckListCtrl() override;

    int ControlId() const { return m_controlId; }
    // Puts the check-all box on column 0's header; once; false when bitmap 248 is missing.
    bool Init();
    bool IsInitialised() const { return m_initialised; }
    bool SetHeadings(const QString& text);
    int ColumnCount() const { return m_columnCount; }
    void SetAlternateRowColors(bool enable, COLORREF oddRow, COLORREF evenRow);
    bool AlternateRowColors() const { return m_alternate; }

    // Appends a row with a check box; returns its index.
    int AddRow(const QStringList& texts, bool checked = false);
    void SetCheck(int row, bool checked);
    bool GetCheck(int row) const;
    bool AllChecked() const { return m_unchecked.isEmpty(); }

    CCheckHeadCtrl* Header() const { return m_header; }

private:
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    void OnRowsInserted(const QModelIndex& parent, int first, int last);
    void OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void TrackRow(QTreeWidgetItem* item);
    void RowStateChanged();

    int m_controlId;
    bool m_initialised = false;
    CCheckHeadCtrl* m_header;
    COLORREF m_oddRow = 0xFFFFFF;
    COLORREF m_evenRow = 0xFFFFFF;
    bool m_alternate = false;
    int m_columnCount = 0;
    // The rows whose box is unchecked, kept up to date per change, so a header toggle of many
    // rows costs one step per row rather than a scan per row.
    QSet<const QTreeWidgetItem*> m_unchecked;
};
