#include "foundation/MyMessageBoxDialog.h"

#include "foundation/MyMessageBox.h"
#include "foundation/MyMessageBoxLayout.h"
#include "foundation/TextTable.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

MyMessageBoxDialog::MyMessageBoxDialog(const QString& message, const QString& caption, unsigned type, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    const MessageBoxTemplate t = GetMessageBoxTemplate();
    setWindowTitle(caption);
    setFixedSize(t.client);

    // A message longer than the control is cut by it; the box does not grow.
    m_message = new QLabel(message, this);
    m_message->setGeometry(t.message);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setWordWrap(true);

    m_first = AddButton(t.first, IDOK);
    m_second = AddButton(t.second, IDCANCEL);
    m_third = AddButton(t.third, IDNO);
    m_first->setDefault(true);

    const MessageBoxButtons b = LayoutMessageBoxButtons(type, t.client.width(), t.first, t.second, t.third);
    m_first->setGeometry(b.first);
    m_second->setGeometry(b.second);
    m_third->setGeometry(b.third);
    m_first->setText(GetLangText(b.firstText));
    m_second->setText(GetLangText(b.secondText));
    m_third->setText(GetLangText(b.thirdText));
    m_second->setVisible(b.secondVisible);
    m_third->setVisible(b.thirdVisible);
}

QPushButton* MyMessageBoxDialog::AddButton(const QRect& place, int result) {
    auto* button = new QPushButton(this);
    button->setGeometry(place);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

void MyMessageBoxDialog::reject() { done(IDCANCEL); }
