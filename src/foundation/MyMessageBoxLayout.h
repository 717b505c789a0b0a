#pragma once
// Where the message box puts its buttons and which texts they carry, for each button set.
// Pure geometry, so the dialog and its tests share one definition.
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>

struct MessageBoxTemplate {
    QSize client;
    QRect message;
    QRect first;   // OK / Yes
    QRect second;  // Cancel / No
    QRect third;   // No of Yes-No-Cancel; hidden by default
};

// The box as designed in dialog units, converted to pixels at the program's UI font.
MessageBoxTemplate GetMessageBoxTemplate();

// ui-text-ids: 10290 10291 10293 10294
struct MessageBoxButtons {
    QRect first, second, third;
    bool secondVisible = true;
    bool thirdVisible = false;
    int firstText = 10293;   // UI text ids
    int secondText = 10294;
    int thirdText = 10291;
};

// Places the buttons for a button set (0 OK, 1 OK-Cancel, 3 Yes-No-Cancel, 4 Yes-No; any other
// type keeps the template's places) in a client area of the given width, 30 pixels apart and
// centred as a group.
MessageBoxButtons LayoutMessageBoxButtons(unsigned type, int clientWidth, const QRect& first, const QRect& second,
                                          const QRect& third);

// A button's label: its text from the UI-text table, or the English word when the table gave
// none (a table that could not be read is told in a box too, and its button must say something).
QString MessageBoxButtonLabel(int textId, const QString& fromTable);
