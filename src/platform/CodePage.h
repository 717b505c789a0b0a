#pragma once
// The "system code page" is UTF-8 here. Wide strings are QString; 8-bit strings std::string.
#include <QtCore/QString>
#include <string>

std::string WideToAnsi(const QString& text);
QString AnsiToWide(const std::string& text);
QString AnsiToWide(const char* text);
QString Utf8ToCString(const char* text);
