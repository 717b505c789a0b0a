#pragma once
// What the event-text table ("Table.xml") and the UI-text table ("LanTable.xml") share: the file
// format (root "Table", one "Item" per text with "macro", "code" and one attribute per language)
// and the current UI language that chooses the attribute at every lookup.
#include <QtCore/QString>
#include <array>
#include <functional>
#include <string>

constexpr int kLanguageCount = 15;
using LanguageTexts = std::array<std::string, kLanguageCount>;  // in the file's attribute order

// The language attributes in the order they stand in the file.
extern const char* const kLanguageAttributes[kLanguageCount];

// The position in LanguageTexts of a UI language index 0..14 (0 Chinese, 1 English, 2 Russian ...);
// -1 outside that range.
int LanguageSlot(int languageIndex);

// The current UI language index. Every text lookup reads it anew, so a change takes effect at the
// next lookup. Read from any thread (the HTTP server asks for it).
int GetUiLanguage();
void SetUiLanguage(int languageIndex);

struct TextTableRow {
    std::string macro;
    int code = 0;
    LanguageTexts texts;  // UTF-8 bytes as read; a missing attribute reads empty
};

// Loads the file and calls onRow for each "Item" of the root "Table", in file order.
// Returns -1 when the file cannot be read or is not well-formed (nothing is reported then),
// 0 when it has no "Table" root, 1 otherwise.
int ReadTextTableFile(const QString& path, const std::function<void(TextTableRow&&)>& onRow);

// Copies the text of the current language into text; leaves it untouched for a language index
// outside 0..14.
void CopyCurrentLanguageText(const LanguageTexts& texts, std::string& text);
