/*
 * Fills a drop-down from comma-separated text and selects entries by their leading number; a null
 * combo is ignored.
 */
#include "Style/ComboText.h"

#include "foundation/DbAccess.h"

#include <QtWidgets/QComboBox>

void FillComboFromText(QComboBox* combo, const QString& text) {
    if (!combo) return;
    for (const QString& piece : text.split(QLatin1Char(','))) combo->addItem(piece);
}

int ComboEntryValue(const QString& entry) { return LeadingInt(entry); }

int SelectComboByValue(QComboBox* combo, int value) {
    if (!combo) return -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (ComboEntryValue(combo->itemText(i)) == value) {
            combo->setCurrentIndex(i);
            return i;
        }
    }
    // Clears any earlier selection, so the combo does not go on showing an entry with another
    // value.
    combo->setCurrentIndex(-1);
    return -1;
}
