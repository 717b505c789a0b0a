/*
 * Paints a section header, keeps the device tree fitted below it and turns a header click into a
 * layout request. OnInitDialog creates the tree and publishes its address globally; the destructor
 * withdraws it. A click only flips the expanded flag and emits the signal, leaving the resizing to
 * the receiver.
 */
#include "trees/CDlgDev.h"

#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "Style/PaintedCaption.h"
#include "Style/SkinPaths.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace {
// The header picture, shared by every paint of the process; loading is retried until it works.
const QImage& HeaderPicture() {
    static QImage picture;
    if (picture.isNull()) picture.load(SkinFile(QStringLiteral("vista\\DEV_disable_en.bmp")));
    return picture;
}
}  // namespace

CDlgDev::CDlgDev(QWidget* parent) : QWidget(parent), m_tree(nullptr) {}

CDlgDev::~CDlgDev() {
    // Another tree may have been published since, so the global is cleared only while it still
    // points at this one.
    if (g_pDeviceTree == &m_tree) SetGlobalDeviceTree(nullptr);
}

bool CDlgDev::OnInitDialog() {
    m_tree.CreateTree(kTreeControlId, this);
    m_tree.setGeometry(TreeRect(rect()));
    SetGlobalDeviceTree(&m_tree);
    return true;
}

QRect CDlgDev::TreeRect(const QRect& client) {
    return QRect(QPoint(client.left() + 2, client.top() + 40), client.bottomRight());
}

QRect CDlgDev::TitleRect(const QRect& client) {
    return SectionHeaderBox(client.width()).translated(client.topLeft());
}

void CDlgDev::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // m_tree is constructed without a parent, so a resize before it becomes this panel's child
    // does nothing more.
    if (m_tree.parentWidget() == this) {
        m_tree.setGeometry(TreeRect(rect()));
        update();
    }
}

void CDlgDev::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& header = HeaderPicture();
    if (!header.isNull()) painter.drawImage(QPoint(0, 0), header);  // unscaled, clipped to the panel
    painter.setPen(Qt::white);
    DrawCaption(painter, *this, TitleRect(rect()), Qt::AlignLeft | Qt::AlignTop, SectionHeaderFont(), GetLangText(10920));
}

void CDlgDev::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || event->position().toPoint().y() > kHeaderHeight) return;
    m_bExpanded = !m_bExpanded;
    emit arrangeSections(kSectionNumber);
}
