#pragma once
// A group frame whose own text and the texts of the labels inside it are drawn in the skin's
// blue, RGB(2, 153, 220).
#include <QtWidgets/QGroupBox>

class CMyStatic : public QGroupBox {
    Q_OBJECT
public:
    explicit CMyStatic(QWidget* parent = nullptr);
};
