/*
 * Gives property pages their common look: background colour, framed groups and labels with texts
 * from the language table, and edit fields with a typing limit.
 */
#include "config/PageLook.h"

#include "Style/CColorStatic.h"
#include "config/PropertyPageRules.h"
#include "foundation/DialogUnits.h"
#include "foundation/TextTable.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <algorithm>

void FillPageBackground(QWidget* page) {
    // Without this a child widget does not paint its palette's window colour.
    page->setAutoFillBackground(true);
    QPalette colours = page->palette();
    colours.setColor(QPalette::Window, QColor(GetRValue(kPropertyPageColour), GetGValue(kPropertyPageColour),
                                              GetBValue(kPropertyPageColour)));
    page->setPalette(colours);
}

CColorStatic* AddPageGroup(QWidget* page, int textCode, const QRect& rect, COLORREF colour) {
    auto* group = new CColorStatic(page);
    group->setText(GetLangText(textCode));
    group->SetGroupFrame();
    group->SetTransparent(false);
    group->SetBkColor(colour);
    group->setGeometry(rect);
    return group;
}

QLabel* AddPageLabel(QWidget* page, int textCode, int left, int top, int width) {
    auto* label = new QLabel(GetLangText(textCode), page);
    label->setGeometry(FixedDialogUnitRect(left, top, width, 10));
    return label;
}

void SetLimitedText(QLineEdit* field, const QString& text, int typingLimit) {
    // The limit is set first and never below the text's length, as QLineEdit would cut the text:
    // limit 20 with 25 characters gives 25.
    field->setMaxLength(std::max(typingLimit, int(text.size())));
    field->setText(text);
}
