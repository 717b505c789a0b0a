/*
 * Loads the library's texts from an XML table into a map by code and answers lookups by code and
 * language identifier. Load reorders each row from the shared reader's attribute slots into the
 * columns of kColumns, and Text finds the same column again through PlaybackColumnOf. One table
 * serves the process, so texts loaded once are there for every later lookup.
 */
#include "playback/PlaybackLanguageTable.h"

#include "foundation/TextTableFile.h"
#include "playback/PlaybackGlobals.h"

#include <QtCore/QFileInfo>
#include <cstring>
#include <dlfcn.h>

namespace quaylet {

namespace {

struct LanguageColumn {
    int languageId;
    const char* attribute;
};

// The position in this list is the index into an item's texts: 1033 is column 1 and 2070 is column
// 7. Reordering it moves storage and lookup together.
constexpr LanguageColumn kColumns[kPlaybackLanguageCount] = {
    {2052, "desp_c"}, {1033, "desp_e"}, {1049, "desp_r"}, {1045, "desp_p"},  {1036, "desp_f"},
    {1031, "desp_g"}, {1034, "desp_s"}, {2070, "desp_por"}, {1040, "desp_i"}, {1055, "desp_tur"},
    {1026, "desp_b"}, {1041, "desp_j"}, {1042, "desp_k"},  {1037, "desp_h"}, {1065, "desp_per"}};

// Where an attribute stands in the rows the shared table reader hands over.
int ReaderSlotOf(const char* attribute) {
    for (int slot = 0; slot < kLanguageCount; ++slot)
        if (std::strcmp(kLanguageAttributes[slot], attribute) == 0) return slot;
    return -1;
}

}  // namespace

int PlaybackColumnOf(int languageId) {
    for (int column = 0; column < kPlaybackLanguageCount; ++column)
        if (kColumns[column].languageId == languageId) return column;
    return -1;
}

bool PlaybackLanguageTable::Load(const QString& path) {
    const int read = ReadTextTableFile(path, [this](TextTableRow&& row) {
        if (m_items.count(row.code)) return;
        PlaybackLanguageItem item;
        item.macro = std::move(row.macro);
        item.code = row.code;
        for (int column = 0; column < kPlaybackLanguageCount; ++column) {
            // The slot is used directly as an index, so an attribute added to kColumns has to be
            // in kLanguageAttributes too.
            const std::string& bytes = row.texts[ReaderSlotOf(kColumns[column].attribute)];
            item.texts[column] = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        }
        m_items.emplace(item.code, std::move(item));
    });
    if (read < 0) return false;
    return !m_items.empty();
}

QString PlaybackLanguageTable::Text(int code, int languageId) const {
    const int column = PlaybackColumnOf(languageId);
    const auto found = m_items.find(code);
    if (column < 0 || found == m_items.end()) return QString();
    return found->second.texts[column];
}

PlaybackLanguageTable& ThePlaybackLanguageTable() {
    static PlaybackLanguageTable table;
    return table;
}

bool LoadPlaybackLanguageTable() {
    return ThePlaybackLanguageTable().Load(GetLibraryFolder() + QStringLiteral("LanTablePlayback.xml"));
}

QString GetPlaybackText(int code) { return ThePlaybackLanguageTable().Text(code, g_nLanguageID); }

QString GetLibraryFolder() {
    Dl_info info{};
    // The loader is asked which file holds this function's own address, which gives the library's
    // path even when the program lives elsewhere.
    if (!dladdr(reinterpret_cast<void*>(&GetLibraryFolder), &info) || !info.dli_fname) return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + QLatin1Char('/');
}

}  // namespace quaylet
