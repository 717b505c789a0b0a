#pragma once
// The sortable list's header: the sort arrow of the last sorted column, the check-all box of
// column 0 (in check mode), and the column widths kept in the profile.
#include "Style/CheckBoxHeader.h"

#include <QtCore/QByteArray>

class CSortHeaderCtrl : public CheckBoxHeader {
    Q_OBJECT
public:
    explicit CSortHeaderCtrl(QWidget* parent = nullptr);

    void SetSortArrow(int column, bool ascending);
    int SortColumn() const { return m_sortColumn; }
    bool Ascending() const { return m_ascending; }
    void SetCheckMode(bool on) { m_checkMode = on; }
    bool CheckMode() const { return m_checkMode; }

    // Applies a width record (count, then one width per column) when its count is this header's
    // column count and it holds that many widths; false when it was ignored.
    bool LoadWidths(const QByteArray& record);
    QByteArray StoreWidths() const;

private:
    int m_sortColumn = -1;
    bool m_ascending = true;
    bool m_checkMode = false;
};
