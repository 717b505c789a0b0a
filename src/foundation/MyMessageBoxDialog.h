#pragma once
// The window of the program's message box: the message, and one to three buttons whose captions
// come from the UI-text table in the current language.
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

class MyMessageBoxDialog : public QDialog {
    Q_OBJECT
public:
    MyMessageBoxDialog(const QString& message, const QString& caption, unsigned type, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_message; }
    QPushButton* firstButton() const { return m_first; }
    QPushButton* secondButton() const { return m_second; }
    QPushButton* thirdButton() const { return m_third; }

    // Escape and the window's close button answer 2 (Cancel), as the second button does.
    void reject() override;

private:
    QPushButton* AddButton(const QRect& place, int result);

    QLabel* m_message = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_second = nullptr;
    QPushButton* m_third = nullptr;
};
