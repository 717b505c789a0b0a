#pragma once
// The look the device and channel pages share: the light blue page, opaque framed groups and
// labels placed in dialog units.
#include "platform/WinTypes.h"

#include <QtCore/QRect>

class CColorStatic;
class QLabel;
class QLineEdit;
class QWidget;

constexpr COLORREF kPropertyPageColour = RGB(174, 221, 255);

void FillPageBackground(QWidget* page);
// A framed group with its caption (UI text), opaque on the colour, below the controls added later.
CColorStatic* AddPageGroup(QWidget* page, int textCode, const QRect& rect, COLORREF colour = kPropertyPageColour);
// A label with a UI text at a template position (dialog units).
QLabel* AddPageLabel(QWidget* page, int textCode, int left, int top, int width = 64);

// Shows a stored text in a field whose typing limit is typingLimit: a longer stored text is shown
// whole (the limit grows to it), so saving the page never cuts what another part stored.
void SetLimitedText(QLineEdit* field, const QString& text, int typingLimit);
