/*
 * Gives the whole application one font and one style sheet, then starts the helpers that adapt
 * texts and drop-down lists. The sheet's rules select by widget type, so controls need no code of
 * their own to take the look. The check mark images are named by full path, so the skin folder
 * must be known when the sheet is built.
 */
#include "SkinLook.h"

#include "Style/SkinPaths.h"
#include "Style/ComboListWidth.h"
#include "Style/TextFit.h"

#include <QtGui/QFont>
#include <QtWidgets/QApplication>

namespace {

// A style-sheet url() naming a skin image by its full path.
QString SkinUrl(const char* name) { return QStringLiteral("url(\"%1\")").arg(SkinFile(QString::fromLatin1(name))); }

}  // namespace

QString SkinStyleSheet() {
    // Both image marks are filled in one pass, so a percent sign in the first path is not taken
    // for the second mark.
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
QCheckBox { background: transparent; color: #1E2A36; spacing: 6px; }
QCheckBox::indicator {
  width: 12px; height: 12px; border: 1px solid #8A97A6; border-radius: 2px; background: white;
}
QCheckBox::indicator:checked { background: #0086DF; border: 1px solid #0B4F8A; image: %1; }
QCheckBox::indicator:disabled { background: #EEF1F4; border: 1px solid #C9D4E1; }
QCheckBox::indicator:checked:disabled { background: #B8C2CC; border: 1px solid #8A97A6; image: %2; }
MyMessageBoxDialog { background: #F3F6FA; }
MyMessageBoxDialog QLabel { color: #1E2A36; }
MyMessageBoxDialog QPushButton { padding: 1px 2px; min-height: 0; }
)")
        .arg(SkinUrl("vista\\CheckTick.png"), SkinUrl("vista\\CheckTickDisabled.png"));
}

void ApplySkinLook(QApplication& app) {
    QFont font(QStringLiteral("Microsoft YaHei"));
    // Set in pixels, so the screen's logical DPI does not change the text size.
    font.setPixelSize(13);
    app.setFont(font);
    app.setStyleSheet(SkinStyleSheet());
    // A repeated call installs no second filter. Fitting runs after a window's show event, and so
    // measures with the font and sheet set above.
    FitTextsOfEveryShownWindow(app);
    WidenEveryComboList(app);
}
