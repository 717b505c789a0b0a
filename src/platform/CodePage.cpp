#include "platform/CodePage.h"

// UTF-8 is the system code page here, so every conversion is a UTF-8 one; bytes that are not
// valid UTF-8 become U+FFFD, as the code page's default character would.

std::string WideToAnsi(const QString& text) { return text.toStdString(); }

QString AnsiToWide(const std::string& text) { return QString::fromStdString(text); }

QString AnsiToWide(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

QString Utf8ToCString(const char* text) { return AnsiToWide(text); }
