#pragma once
// The playback library's own text table, "LanTablePlayback.xml" beside the library: texts by
// code, one column per language, chosen by the library's language identifier.
#include <QtCore/QString>
#include <array>
#include <map>
#include <string>

namespace quaylet {

constexpr int kPlaybackLanguageCount = 15;

struct PlaybackLanguageItem {
    std::string macro;  // the text's symbolic name; kept, never looked up
    int code = 0;
    std::array<QString, kPlaybackLanguageCount> texts;  // in the file's attribute order
};

// The column (position in the file's attribute order) of a Windows language identifier;
// -1 for any identifier the table has no column for.
int PlaybackColumnOf(int languageId);

class PlaybackLanguageTable {
public:
    // Adds the items of the file; an item whose code is already present (from this file or an
    // earlier load) is dropped, so a changed file keeps the first texts. False when the file
    // cannot be read or parsed, else whether the table holds an item.
    bool Load(const QString& path);
    // The text of the code in the column of the language; empty when either is missing.
    QString Text(int code, int languageId) const;
    size_t Size() const { return m_items.size(); }

private:
    std::map<int, PlaybackLanguageItem> m_items;
};

// The table of the process, read by every window of the library.
PlaybackLanguageTable& ThePlaybackLanguageTable();

// Loads the process's table from "LanTablePlayback.xml" beside the library.
bool LoadPlaybackLanguageTable();

// The text of the code in the library's current language (g_nLanguageID).
QString GetPlaybackText(int code);

// The folder of the library's own file (not the program's), ending in "/".
QString GetLibraryFolder();

}  // namespace quaylet
