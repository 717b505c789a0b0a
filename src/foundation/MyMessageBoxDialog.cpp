#include "foundation/MyMessageBoxDialog.h"

#include "foundation/MyMessageBox.h"
#include "foundation/MyMessageBoxLayout.h"
#include "foundation/TextTable.h"
#include "platform/ProgramDir.h"
#include "platform/WindowPlacement.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <algorithm>

namespace {
// The skin's caption band above the template's client area, and the frame around both.
constexpr int kCaptionHeight = 28;
constexpr int kFrame = 1;
const QPoint kClientOrigin(kFrame, kCaptionHeight);

// How much taller than its designed place the wrapped message needs to be, at most two thirds
// of the screen: a notice that names a file and says what to do is read whole, not cut.
int ExtraMessageHeight(const QLabel& message, const QRect& place) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int limit = screen ? screen->availableGeometry().height() * 2 / 3 : 600;
    return std::clamp(message.heightForWidth(place.width()) - place.height(), 0, limit);
}
}  // namespace

MyMessageBoxDialog::MyMessageBoxDialog(const QString& message, const QString& caption, unsigned type, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_caption(caption),
      m_background(GetProgramDir() + QStringLiteral("Skin/") + QStringLiteral("vista/MessageBox_background.png")) {
    // The box draws its own caption and frame, as the login dialog does: a plain X server (no
    // window manager) would show it with neither.
    const MessageBoxTemplate t = GetMessageBoxTemplate();
    setWindowTitle(caption);

    // A message longer than its place makes the box taller, never wider; the buttons go down.
    m_message = new QLabel(message, this);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setWordWrap(true);
    const int extra = ExtraMessageHeight(*m_message, t.message);
    m_message->setGeometry(t.message.translated(kClientOrigin).adjusted(0, 0, 0, extra));
    setFixedSize(t.client + QSize(2 * kFrame, kCaptionHeight + kFrame + extra));
    const QPoint buttonOrigin = kClientOrigin + QPoint(0, extra);

    m_first = AddButton(t.first, IDOK);
    m_second = AddButton(t.second, IDCANCEL);
    m_third = AddButton(t.third, IDNO);
    m_first->setDefault(true);

    const MessageBoxButtons b = LayoutMessageBoxButtons(type, t.client.width(), t.first, t.second, t.third);
    m_first->setGeometry(b.first.translated(buttonOrigin));
    m_second->setGeometry(b.second.translated(buttonOrigin));
    m_third->setGeometry(b.third.translated(buttonOrigin));
    m_first->setText(MessageBoxButtonLabel(b.firstText, GetLangText(b.firstText)));
    m_second->setText(MessageBoxButtonLabel(b.secondText, GetLangText(b.secondText)));
    m_third->setText(MessageBoxButtonLabel(b.thirdText, GetLangText(b.thirdText)));
    m_second->setVisible(b.secondVisible);
    m_third->setVisible(b.thirdVisible);
    CentreWindow(this);
}

QRect MyMessageBoxDialog::CaptionRect() const { return QRect(0, 0, width(), kCaptionHeight); }

void MyMessageBoxDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_background.isNull()) {
        p.fillRect(rect(), palette().window());
    } else {
        // The skin's picture is drawn for the designed box: its caption band keeps the band's
        // height, and only the part below stretches when a long message made the box taller.
        const int designed = GetMessageBoxTemplate().client.height() + kCaptionHeight + kFrame;
        const int band = m_background.height() * kCaptionHeight / designed;
        p.drawImage(CaptionRect(), m_background, QRect(0, 0, m_background.width(), band));
        p.drawImage(rect().adjusted(0, kCaptionHeight, 0, 0), m_background,
                    QRect(0, band, m_background.width(), m_background.height() - band));
    }
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    const QRect text = CaptionRect().adjusted(10, 0, -10, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(m_caption, Qt::ElideRight, text.width()));
}

void MyMessageBoxDialog::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    // The caption moves the box, as a window manager's caption would.
    if (event->button() == Qt::LeftButton && CaptionRect().contains(event->position().toPoint())) {
        m_drag.Start(*this, event->globalPosition().toPoint());
        event->accept();
    }
}

void MyMessageBoxDialog::mouseMoveEvent(QMouseEvent* event) {
    if (!m_drag.Follow(*this, event->globalPosition().toPoint())) QDialog::mouseMoveEvent(event);
}

void MyMessageBoxDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_drag.End();
    QDialog::mouseReleaseEvent(event);
}

QPushButton* MyMessageBoxDialog::AddButton(const QRect& place, int result) {
    auto* button = new QPushButton(this);
    button->setGeometry(place);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

void MyMessageBoxDialog::reject() { done(IDCANCEL); }
