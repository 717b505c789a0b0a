#include "SkinLook.h"

#include <QtGui/QFont>
#include <QtWidgets/QApplication>

QString SkinStyleSheet() {
    return QStringLiteral(R"(
QPushButton {
  background: #0B4F8A; color: white; border: none; border-radius: 4px;
  padding: 4px 14px; min-height: 22px;
}
QPushButton:hover { background: #0086DF; }
QPushButton:pressed { background: #083A66; }
QPushButton:disabled { background: #B8C2CC; color: #EEF1F4; }
QPushButton:default { background: #0086DF; }
QLineEdit, QComboBox {
  background: white; color: #1E2A36; border: 1px solid #C9D4E1; border-radius: 3px;
  padding: 2px 6px; selection-background-color: #0086DF;
}
QLineEdit:focus, QComboBox:focus { border: 1px solid #0086DF; }
QLineEdit:disabled, QComboBox:disabled { background: #EEF1F4; color: #5A6878; }
QComboBox::drop-down { border: none; width: 20px; }
QCheckBox { background: transparent; color: #1E2A36; }
MyMessageBoxDialog { background: #F3F6FA; }
MyMessageBoxDialog QLabel { color: #1E2A36; }
)");
}

void ApplySkinLook(QApplication& app) {
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(13);
    app.setFont(font);
    app.setStyleSheet(SkinStyleSheet());
}
