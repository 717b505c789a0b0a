#pragma once
// The icon picker of the pin properties dialog: a borderless pop-up grid with one cell per
// icon of the pin icon set, eight a row. A clicked cell's icon index goes on to the parent as
// WM_ICONCELL_CLICKED; the picker hides as soon as it loses activation (a click elsewhere).
#include "emap/MapPinIconSet.h"
#include "platform/Messages.h"

#include <QtWidgets/QDialog>
#include <vector>

class CMapPinStatic;

class CMapIcoSelDlg : public QDialog, public MessageTarget {
    Q_OBJECT
public:
    // The template's client area: 140 x 107 dialog units.
    static constexpr int kWidth = 210;
    static constexpr int kHeight = 174;

    CMapIcoSelDlg(const MapPinIconSet& icons, QWidget* parent);
    ~CMapIcoSelDlg() override;

    const std::vector<CMapPinStatic*>& Cells() const { return m_cells; }
    LPARAM OnMessage(const MsgEvent& msg) override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<CMapPinStatic*> m_cells;
};
