/*
 * Draws one loaded picture in a scrolling viewport and reports zoom changes and close requests by
 * signals. The picture, the fit flag and the zoom step decide what is shown. Painting and scroll
 * bars both take their sizes from CurrentLayout, so a change to any of the three must update the
 * scroll bars and repaint.
 */
#include "localplay/CPreShowView.h"

#include "localplay/PicturePrinting.h"

#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

CPreShowView::CPreShowView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("CPreShowView"));
    viewport()->setAutoFillBackground(true);
}

bool CPreShowView::LoadPicture(const QString& path) {
    m_path = path;
    // The reader's allocation limit keeps a huge or hostile file from exhausting memory: such a
    // file reads as no picture, and the view draws nothing.
    QImageReader reader(path);
    m_picture = reader.read();
    UpdateScrollBars();
    viewport()->update();
    return !m_picture.isNull();
}

void CPreShowView::ToggleFit() {
    m_fit = !m_fit;
    UpdateScrollBars();
    viewport()->update();
    emit zoomStateChanged();
}

void CPreShowView::ZoomIn() {
    // A step ends fit mode, but at the limit this return comes first and changes nothing, fit mode
    // included.
    if (m_zoom >= kPreviewMaxZoom) return;
    m_fit = false;
    ++m_zoom;
    UpdateScrollBars();
    viewport()->update();
    emit zoomStateChanged();
}

void CPreShowView::ZoomOut() {
    if (m_zoom <= kPreviewMinZoom) return;
    m_fit = false;
    --m_zoom;
    UpdateScrollBars();
    viewport()->update();
    emit zoomStateChanged();
}

void CPreShowView::Print() { PrintPictureFile(m_path, this); }

PreviewPictureLayout CPreShowView::CurrentLayout() const {
    return LayOutPreviewPicture(viewport()->size(), m_picture.size(), m_fit, m_zoom);
}

void CPreShowView::UpdateScrollBars() {
    const QSize extent = CurrentLayout().scrollExtent;
    const QSize page = viewport()->size();
    // An extent 1000 pixels wide in a view of 800 gives the range 0 to 200; one that fits gives 0
    // to 0, which leaves nothing to scroll.
    horizontalScrollBar()->setRange(0, qMax(0, extent.width() - page.width()));
    verticalScrollBar()->setRange(0, qMax(0, extent.height() - page.height()));
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
}

void CPreShowView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (m_picture.isNull()) return;
    const PreviewPictureLayout layout = CurrentLayout();
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // Fitted and reduced pictures are smoothed; enlarged ones keep their hard pixel edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 0 || m_fit);
    painter.drawImage(layout.drawn, m_picture);
}

void CPreShowView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
}

void CPreShowView::mouseDoubleClickEvent(QMouseEvent*) { emit closeRequested(); }

void CPreShowView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) return;  // swallowed
    QAbstractScrollArea::mousePressEvent(e);
}
