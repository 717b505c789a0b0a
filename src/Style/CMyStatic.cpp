#include "CMyStatic.h"

#include "Style/ColorRef.h"
#include "Style/SkinLook.h"

CMyStatic::CMyStatic(QWidget* parent) : QGroupBox(parent) {
    QPalette pal = palette();
    // The skin's dark blue: the lighter blue (2, 153, 220) read at only 2.7:1 on the dialogs.
    const QColor blue = ColorFromRef(kSkinTitleColour);
    pal.setColor(QPalette::WindowText, blue);
    pal.setColor(QPalette::Text, blue);
    setPalette(pal);  // children inherit it
}
