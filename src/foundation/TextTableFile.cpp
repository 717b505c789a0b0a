#include "foundation/TextTableFile.h"

#include "foundation/XmlDoc.h"
#include "platform/Trace.h"

#include <QtCore/QFile>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

const char* const kLanguageAttributes[kLanguageCount] = {
    "desp_c", "desp_e", "desp_b", "desp_p", "desp_per", "desp_r", "desp_f", "desp_k",
    "desp_por", "desp_j", "desp_tur", "desp_s", "desp_h", "desp_i", "desp_g"};

namespace {

// Language index -> slot in the file's attribute order.
constexpr int kSlotOfLanguage[kLanguageCount] = {
    0,   // 0 Chinese     desp_c
    1,   // 1 English     desp_e
    5,   // 2 Russian     desp_r
    3,   // 3 Polish      desp_p
    6,   // 4 French      desp_f
    9,   // 5 Japanese    desp_j
    11,  // 6 Spanish     desp_s
    8,   // 7 Portuguese  desp_por
    13,  // 8 Italian     desp_i
    10,  // 9 Turkish     desp_tur
    2,   // 10 Bulgarian  desp_b
    14,  // 11 German     desp_g
    7,   // 12 Korean     desp_k
    12,  // 13 Hebrew     desp_h
    4,   // 14 Persian    desp_per
};

std::atomic<int> g_uiLanguage{1};

// The C library's atoi without its undefined overflow: leading decimal digits, 0 when none.
int CodeFromText(const std::string& text) {
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

int LanguageSlot(int languageIndex) {
    if (languageIndex < 0 || languageIndex >= kLanguageCount) return -1;
    return kSlotOfLanguage[languageIndex];
}

int GetUiLanguage() { return g_uiLanguage.load(std::memory_order_relaxed); }

void SetUiLanguage(int languageIndex) { g_uiLanguage.store(languageIndex, std::memory_order_relaxed); }

int ReadTextTableFile(const QString& path, const std::function<void(TextTableRow&&)>& onRow) {
    TXmlDoc doc;
    if (!doc.LoadFile(QFile::encodeName(path).toStdString())) {
        VTRACE("text table %s not loaded: %s", qPrintable(path), doc.GetResult().c_str());
        return -1;
    }
    if (!doc.FindElement("Table")) return 0;
    doc.EnterElement();
    while (doc.FindElement("Item")) {
        TextTableRow row;
        row.macro = doc.GetAttribute("macro");
        row.code = CodeFromText(doc.GetAttribute("code"));
        for (int slot = 0; slot < kLanguageCount; ++slot) row.texts[slot] = doc.GetAttribute(kLanguageAttributes[slot]);
        onRow(std::move(row));
    }
    doc.LeaveElement();
    return 1;
}

void CopyCurrentLanguageText(const LanguageTexts& texts, std::string& text) {
    const int slot = LanguageSlot(GetUiLanguage());
    if (slot >= 0) text = texts[slot];
}
