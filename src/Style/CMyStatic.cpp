#include "CMyStatic.h"

#include "Style/ColorRef.h"

CMyStatic::CMyStatic(QWidget* parent) : QGroupBox(parent) {
    QPalette pal = palette();
    const QColor blue = ColorFromRef(RGBRef(2, 153, 220));
    pal.setColor(QPalette::WindowText, blue);
    pal.setColor(QPalette::Text, blue);
    setPalette(pal);  // children inherit it
}
