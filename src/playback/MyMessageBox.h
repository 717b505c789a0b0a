#pragma once
// The library's message box: OK; OK and Cancel; Yes, No and Cancel; Yes and No, with the library's
// own button texts. It answers through the program's message-box answer function when one is set,
// so tests never block on it.
#include <QtCore/QString>
#include <QtCore/QRect>
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

namespace quaylet {

constexpr unsigned kBoxOk = 0, kBoxOkCancel = 1, kBoxYesNoCancel = 3, kBoxYesNo = 4;
constexpr int kBoxResultFirst = 1, kBoxResultSecond = 2, kBoxResultThird = 7;

// Where the three buttons (1, 2 and 5002) stand for a box type; a hidden button has visible false.
struct BoxButton {
    bool visible = false;
    QRect rect;
    int textCode = 0;
};
struct BoxButtons {
    BoxButton first, second, third;
};
// The template's client width and buttons 1 and 2 go in; types other than 0, 1, 3, 4 keep them.
BoxButtons LayOutBoxButtons(unsigned type, int clientWidth, QRect templateFirst, QRect templateSecond);

class MyMessageBoxDialog : public QDialog {
    Q_OBJECT
public:
    MyMessageBoxDialog(const QString& message, const QString& caption, unsigned type, QWidget* parent);
    QPushButton* Button(int id) const;

private:
    QLabel* m_message;
    QPushButton* m_first;
    QPushButton* m_second;
    QPushButton* m_third;
};

class MyMessageBox {
public:
    MyMessageBox(const QString& message, const QString& caption, unsigned type, QWidget* parent = nullptr);
    // 1 the first button, 2 button 2 (Cancel, or No of the yes-no box), 7 No of the yes-no-cancel box.
    int DoModal();

private:
    QString m_message;
    QString m_caption;
    unsigned m_type;
    QWidget* m_parent;
};

}  // namespace quaylet
