/*
 * Turns the clicks of a row of image buttons into calls on the panel and its map view. AddButton()
 * files each button under its id and connects it to its handler. The zoom handlers read the level
 * from the view instead of keeping one, so they stay in step with zooming by the mouse wheel. Edit
 * mode goes through SetEditLook(), which changes the view and the button's look together.
 */
#include "emap/CMapToolDlg.h"

#include "Style/CPngButton.h"
#include "Style/SkinPaths.h"
#include "emap/CDlgMapMng.h"
#include "emap/CMapView.h"
#include "emap/MapGeometry.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

namespace {
// Template 152's button positions are in dialog units; one is 1.5 x 1.625 px.
QPoint Dlu(int x, int y) { return QPoint(x * 3 / 2, y * 13 / 8); }
}  // namespace

CMapToolDlg::CMapToolDlg(CDlgMapMng* panel) : QWidget(panel), m_panel(panel) {
    // The zoom-out button shows the "zoom in" picture and the other way round, as the skin has them.
    AddButton(kEdit, GetSkinDir() + QStringLiteral("Map_Edit.png"), 10342, 270, 2);
    AddButton(kZoomOut, GetSkinDir() + QStringLiteral("Map_ZoomIn.png"), 10187, 305, 2);
    AddButton(kZoomIn, GetSkinDir() + QStringLiteral("Map_ZoomOut.png"), 10188, 340, 2);
    AddButton(kRealSize, GetSkinDir() + QStringLiteral("Map_RealSize.png"), 10344, 375, 2);
    // Filed like the others, so ButtonById(kFit) finds it although it is hidden.
    AddButton(kFit, GetSkinDir() + QStringLiteral("Map_AutoSize.png"), 10345, 493, 1)->hide();
    AddButton(kFullScreen, GetSkinDir() + QStringLiteral("Map_FullScreen.png"), 10346, 410, 2);
}

CPngButton* CMapToolDlg::AddButton(int id, const QString& image, int tooltip, int x, int y) {
    auto* button = new CPngButton(this);
    button->move(Dlu(x, y));
    button->LoadImage(image, false);
    button->SetToolTipText(GetLangText(tooltip), true);
    // A click on the strip leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    m_buttons[id] = button;
    connect(button, &QPushButton::clicked, this, [this, id] {
        switch (id) {
        case kEdit: OnBtnEdit(); break;
        case kZoomOut: OnBtnZoomOut(); break;
        case kZoomIn: OnBtnZoomIn(); break;
        case kRealSize: OnBtnRealSize(); break;
        case kFit: OnBtnFit(); break;
        case kFullScreen: OnBtnFullScreen(); break;
        default: break;
        }
    });
    return button;
}

// Null for an unknown id; SetEditLook() relies on the constructor having added kEdit.
CPngButton* CMapToolDlg::ButtonById(int id) const {
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CMapToolDlg::SetEditLook(bool on) {
    m_panel->MapView()->SetEditMode(on);
    ButtonById(kEdit)->SetChecked(on);
    ButtonById(kEdit)->SetToolTipText(GetLangText(on ? 10343 : 10342), true);
}

// Only leaving edit mode by the button brings up a message. LeaveEditSilently() reaches the same
// state without one.
void CMapToolDlg::OnBtnEdit() {
    m_bEdit = !m_bEdit;
    SetEditLook(m_bEdit);
    if (!m_bEdit) MyMessageBox(GetLangText(10913), GetLangText(10292), MB_OK, this).ShowWithoutWaiting();
}

void CMapToolDlg::LeaveEditSilently() {
    m_bEdit = false;
    SetEditLook(false);
}

// Returns at the lowest level instead of leaving it to SetZoom()'s clamp, which would lay out the
// picture again for nothing.
void CMapToolDlg::OnBtnZoomOut() {
    CMapView* view = m_panel->MapView();
    if (view->m_nZoomLevel - 1 < kMinZoomLevel) return;
    view->SetZoom(view->m_nZoomLevel - 1);
}

void CMapToolDlg::OnBtnZoomIn() {
    CMapView* view = m_panel->MapView();
    if (view->m_nZoomLevel + 1 > kMaxZoomLevel) return;
    view->SetZoom(view->m_nZoomLevel + 1);
}

void CMapToolDlg::OnBtnRealSize() {
    CMapView* view = m_panel->MapView();
    // SetZoom() returns early while no picture is shown, so the level is set here as well.
    view->m_nZoomLevel = kRealSizeZoomLevel;
    view->SetZoom(kRealSizeZoomLevel);
}

void CMapToolDlg::OnBtnFit() { m_panel->MapView()->SetZoom(kFitZoomLevel); }

void CMapToolDlg::OnBtnFullScreen() {
    m_bFullScreen = !m_bFullScreen;
    m_panel->SetShowTrees(!m_bFullScreen);
    // The level is unchanged; the call centres the picture and places the pins again once the
    // trees have been shown or hidden.
    m_panel->MapView()->SetZoom(m_panel->MapView()->m_nZoomLevel);
}

void CMapToolDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 134, 223));
}

// Returning without ignore() leaves the event accepted, so these keys do not travel on to the
// parent widget.
void CMapToolDlg::keyPressEvent(QKeyEvent* event) {
    // A panel never closes like a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
    QWidget::keyPressEvent(event);
}
