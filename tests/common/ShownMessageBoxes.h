#pragma once
// Lets the program's message boxes show while it lives, so that a test answers them by their
// buttons (Operator::AnswerMessageBox) as the operator does. A box nobody answers would hold the
// test in its modal loop for good; the watch fails the test with the box's text and closes it.
#include "common/OperatorActions.h"
#include "foundation/MyMessageBox.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

class ShownMessageBoxes {
public:
    explicit ShownMessageBoxes(int unansweredLimitMs = 15000) : m_previous(MyMessageBox::GetAnswerFunction()) {
        MyMessageBox::SetAnswerFunction({});
        QObject::connect(&m_watch, &QTimer::timeout, [this, unansweredLimitMs] {
            QWidget* box = Operator::ShownWindow("MyMessageBoxDialog");
            if (!box) box = Operator::ShownWindow("quaylet::MyMessageBoxDialog");
            if (box != m_box) {
                m_box = box;
                m_shown.start();
                return;
            }
            if (!box || m_shown.elapsed() < unansweredLimitMs) return;
            QString text;
            for (const QLabel* label : box->findChildren<QLabel*>()) text += label->text();
            ADD_FAILURE() << "a message box nobody answered: " << text.toStdString();
            box->close();
        });
        m_watch.start(200);
    }
    ~ShownMessageBoxes() { MyMessageBox::SetAnswerFunction(m_previous); }
    ShownMessageBoxes(const ShownMessageBoxes&) = delete;
    ShownMessageBoxes& operator=(const ShownMessageBoxes&) = delete;

private:
    MyMessageBox::AnswerFunction m_previous;
    QTimer m_watch;
    QPointer<QWidget> m_box;
    QElapsedTimer m_shown;
};
