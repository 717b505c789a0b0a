/*
 * Builds the grid once in the constructor and then only relays: a cell's message enters through
 * event(), reaches OnMessage() and is posted on to the parent with its parameters unchanged.
 * Picking an icon does not hide the grid here, so the parent has to hide it.
 */
#include "emap/CMapIcoSelDlg.h"

#include "Style/CMapPinStatic.h"
#include "emap/MapGeometry.h"

#include <QtGui/QPainter>

CMapIcoSelDlg::CMapIcoSelDlg(const MapPinIconSet& icons, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint) {
    // The cells follow the icons that were read; the file's count can promise more.
    const PickerGrid grid = IconPickerGrid(int(icons.files.size()), kWidth);
    // The height comes from the grid, not from kHeight, so it fits the number of icons read.
    setFixedSize(kWidth, grid.height);
    for (int index = 0; index < int(grid.cells.size()); ++index) {
        auto* cell = new CMapPinStatic(this, index);
        cell->SetIconFile(icons.IconPath(index));
        cell->setWindowTitle(QStringLiteral("Ico"));
        cell->setGeometry(grid.cells[index]);
        m_cells.push_back(cell);
    }
}

CMapIcoSelDlg::~CMapIcoSelDlg() = default;  // the cells are child windows

bool CMapIcoSelDlg::event(QEvent* e) {
    if (DispatchMsgEvent(this, e)) return true;
    if (e->type() == QEvent::WindowDeactivate && isVisible()) hide();
    return QDialog::event(e);
}

LPARAM CMapIcoSelDlg::OnMessage(const MsgEvent& msg) {
    if (msg.message() == WM_ICONCELL_CLICKED) PostMsg(parentWidget(), WM_ICONCELL_CLICKED, msg.wParam(), msg.lParam());
    return 0;
}

void CMapIcoSelDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(232, 232, 232));
}
