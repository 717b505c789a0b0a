#pragma once
// The window of the program's message box: the skin's caption band with the caption, the message,
// and one to three buttons whose captions come from the UI-text table in the current language.
// It is centred over its owner, or over the screen when it has none.
#include "platform/WindowDrag.h"

#include <QtGui/QImage>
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

    // Escape answers 2 (Cancel), as the second button does.
    void reject() override;

    // The band the caption is drawn in, across the top of the window.
    QRect CaptionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPushButton* AddButton(const QRect& place, int result);

    QLabel* m_message = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_second = nullptr;
    QPushButton* m_third = nullptr;
    QString m_caption;
    QImage m_background;  // the skin's caption band, frame and body; plain when the skin lacks it
    WindowDrag m_drag;
};
