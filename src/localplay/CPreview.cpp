/*
 * Puts a toolbar over the picture view and keeps its buttons in step with the view. The buttons
 * act directly on the view, which answers with zoomStateChanged; UpdateZoomActions then reads the
 * view's state back into the buttons. Popup opens a viewer for a file in a window that deletes
 * itself when closed.
 */
#include "localplay/CPreview.h"

#include "Style/SkinPaths.h"
#include "foundation/TextTable.h"
#include "localplay/CPreShowView.h"

#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QToolBar>

namespace {

QIcon ToolIcon(const char* name) { return QIcon(QPixmap(SkinFile(QString::fromLatin1(name)))); }

}  // namespace

// ui-text-ids: 10345, 10922, 10923, 11216
CPreview::CPreview(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("CPreview"));
    m_view = new CPreShowView(this);
    setCentralWidget(m_view);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("293"));
    bar->setIconSize(QSize(16, 15));
    bar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, bar);
    const auto add = [&](const char* icon, int tip, auto slot) {
        QAction* action = bar->addAction(ToolIcon(icon), GetLangText(tip));
        action->setToolTip(GetLangText(tip));
        connect(action, &QAction::triggered, m_view, slot);
        bar->addSeparator();
        return action;
    };
    m_fit = add("res/Preview_Fit.png", 10345, &CPreShowView::ToggleFit);
    m_fit->setCheckable(true);
    m_zoomOut = add("res/Preview_ZoomOut.png", 10922, &CPreShowView::ZoomOut);
    m_zoomIn = add("res/Preview_ZoomIn.png", 10923, &CPreShowView::ZoomIn);
    m_print = add("res/Preview_Print.png", 11216, &CPreShowView::Print);
    connect(m_view, &CPreShowView::zoomStateChanged, this, &CPreview::UpdateZoomActions);
    // Queued, so that the window closes only after the view's double-click handler, which emits
    // the signal, has returned.
    connect(m_view, &CPreShowView::closeRequested, this, &QWidget::close, Qt::QueuedConnection);
    UpdateZoomActions();
}

bool CPreview::ShowPicture(const QString& path) { return m_view->LoadPicture(path); }

QAction* CPreview::Action(Command command) const {
    switch (command) {
    case kFit: return m_fit;
    case kZoomOut: return m_zoomOut;
    case kZoomIn: return m_zoomIn;
    case kPrint: return m_print;
    }
    return nullptr;
}

void CPreview::UpdateZoomActions() {
    // Takes the check mark from the view, whichever button changed the mode. setChecked does not
    // emit triggered, so this cannot call ToggleFit again.
    m_fit->setChecked(m_view->IsFitMode());
    m_zoomIn->setEnabled(m_view->CanZoom());
    m_zoomOut->setEnabled(m_view->CanZoom());
}

CPreview* CPreview::Popup(const QString& path) {
    // Only a missing file gives null; one that exists but cannot be read as a picture still opens
    // a viewer, with nothing drawn.
    if (!QFileInfo::exists(path)) return nullptr;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    auto* viewer = new CPreview;
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // On a screen of 1024 by 768 the window starts at x 236, y 142.
    viewer->setGeometry((area.width() - 512) / 2 - 20, (area.height() - 384) / 2 - 50, 532, 434);
    viewer->setWindowTitle(path);
    viewer->show();
    viewer->ShowPicture(path);
    viewer->update();
    return viewer;
}
