/*
 * Shows a small modal box with one to three buttons and returns which was pressed.
 * LayOutBoxButtons works out places, visibility and text codes without creating a widget; the
 * dialog builds its buttons from that, and each ends the dialog with its own result. DoModal first
 * asks the program's answer function, and creates a dialog only when there is none.
 */
#include "playback/MyMessageBox.h"

#include "foundation/MyMessageBox.h"
#include "playback/PlaybackLanguageTable.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace quaylet {

namespace {

// The box's template: a 300 x 110 client area, the message above two 75 x 23 buttons.
constexpr int kClientWidth = 300, kClientHeight = 110;
const QRect kTemplateFirst(60, 78, 75, 23);
const QRect kTemplateSecond(165, 78, 75, 23);

}  // namespace

// Starts from the template with the first two buttons visible and the third hidden, then each type
// changes what differs. A type without a case keeps that start.
BoxButtons LayOutBoxButtons(unsigned type, int clientWidth, QRect templateFirst, QRect templateSecond) {
    BoxButtons b;
    b.first = {true, templateFirst, 100002};
    b.second = {true, templateSecond, 100003};
    b.third = {false, templateSecond, 100004};
    const int w1 = templateFirst.width(), w2 = templateSecond.width();
    const auto pairAt = [&] {
        // Centres two buttons with a gap of 30. For a width of 300 and buttons of 75, x is (300 -
        // 150 - 30) / 2 = 60 and the second stands at 165, the template's own places.
        const int x = (clientWidth - w1 - w2 - 30) / 2;
        b.first.rect.moveLeft(x);
        b.second.rect.moveLeft(x + w1 + 30);
    };
    switch (type) {
    case kBoxOk:
        b.second.visible = false;
        b.first.rect.moveLeft((clientWidth - w1) / 2);
        break;
    case kBoxOkCancel: pairAt(); break;
    case kBoxYesNoCancel: {
        b.first.textCode = 100005;
        // Three times 20 equals the two gaps of 30, so the row is centred when the buttons are
        // equally wide. At 300 and 75, x is 7, and the buttons stand at 7, 112 and 217. The third
        // button goes in the middle as No, while the second keeps its Cancel text on the right.
        const int x = (clientWidth - 3 * (w1 + 20)) / 2;
        b.first.rect.moveLeft(x);
        b.third = {true, QRect(x + w1 + 30, templateSecond.top(), templateSecond.width(), templateSecond.height()), 100004};
        b.second.rect.moveLeft(x + 2 * (w1 + 30));
        break;
    }
    case kBoxYesNo:
        b.first.textCode = 100005;
        b.second.textCode = 100004;
        pairAt();
        break;
    default: break;
    }
    return b;
}

MyMessageBoxDialog::MyMessageBoxDialog(const QString& message, const QString& caption, unsigned type, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    setFixedSize(kClientWidth, kClientHeight);
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("5001"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setGeometry(10, 10, kClientWidth - 20, 60);
    const BoxButtons layout = LayOutBoxButtons(type, kClientWidth, kTemplateFirst, kTemplateSecond);
    // All three buttons are created for every type, the unused ones hidden, so Button returns a
    // valid pointer for each of its ids. The object name carries the id, while the dialog's result
    // is a separate number: button 5002 ends with 7.
    const auto make = [this](const BoxButton& place, int id, int result) {
        auto* button = new QPushButton(GetPlaybackText(place.textCode), this);
        button->setObjectName(QString::number(id));
        button->setGeometry(place.rect);
        button->setVisible(place.visible);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        return button;
    };
    m_first = make(layout.first, 1, kBoxResultFirst);
    m_second = make(layout.second, 2, kBoxResultSecond);
    m_third = make(layout.third, 5002, kBoxResultThird);
    // Enter presses the first button, which is visible in every layout.
    m_first->setDefault(true);
}

QPushButton* MyMessageBoxDialog::Button(int id) const {
    switch (id) {
    case 1: return m_first;
    case 2: return m_second;
    case 5002: return m_third;
    default: return nullptr;
    }
}

MyMessageBox::MyMessageBox(const QString& message, const QString& caption, unsigned type, QWidget* parent)
    : m_message(message), m_caption(caption), m_type(type), m_parent(parent) {}

int MyMessageBox::DoModal() {
    // The leading :: picks the program's global class; without it the name would mean this class,
    // which hides it here.
    if (const auto answer = ::MyMessageBox::GetAnswerFunction()) return answer(m_message, m_caption, m_type);
    MyMessageBoxDialog box(m_message, m_caption, m_type, m_parent);
    const int result = box.exec();
    // QDialog::Rejected is 0 and none of the buttons returns it. It becomes 2 for every type, so
    // closing an OK box also gives 2 rather than 1.
    return result == QDialog::Rejected ? kBoxResultSecond : result;  // Escape or closing: Cancel
}

}  // namespace quaylet
