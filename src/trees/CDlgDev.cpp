#include "trees/CDlgDev.h"

#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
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
    return QRect(QPoint(client.left() + 42, client.top() + 11), QPoint(client.left() + 131, client.top() + 37));
}

void CDlgDev::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_tree.parentWidget() == this) {
        m_tree.setGeometry(TreeRect(rect()));
        update();
    }
}

void CDlgDev::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& header = HeaderPicture();
    if (!header.isNull()) painter.drawImage(QPoint(0, 0), header);  // unscaled, clipped to the panel
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(9);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRect title = TitleRect(rect());
    painter.setClipRect(title);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignTop, GetLangText(10920));
}

void CDlgDev::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || event->position().toPoint().y() > kHeaderHeight) return;
    m_bExpanded = !m_bExpanded;
    emit arrangeSections(kSectionNumber);
}
