#pragma once
// The running program's notification pop-up, for the parts that report through a hook: nothing
// happens before the main frame exists or after it has gone.
#include <QtCore/QString>

void ShowFrameNotice(int kind, const QString& text, const QString& extra);
