/*
 * Translates between language identifiers and their positions in one table, and carries the
 * registry's identifier into the settings file. The registry value becomes an index, and the index
 * an XML attribute that is saved only when it differs. A false result therefore means either a
 * failure or a language that was already set.
 */
#include "shell/startup/RegistryLanguage.h"

#include "foundation/XmlDoc.h"
#include "platform/RegistryFile.h"

namespace {
// Language identifiers by UI language index (Chinese, English, Russian, ... Persian).
const char* const kLangIds[15] = {"2052", "1033", "1049", "1045", "1036", "1041", "1034", "2070",
                                  "1040", "1055", "1026", "1031", "1042", "1037", "1065"};
}  // namespace

int LanguageIndexOfLangId(const QString& langId) {
    for (int i = 0; i < 15; ++i)
        if (langId == QLatin1String(kLangIds[i])) return i;
    return -1;
}

QString LangIdOfLanguageIndex(int languageIndex) {
    return languageIndex >= 0 && languageIndex < 15 ? QString::fromLatin1(kLangIds[languageIndex]) : QString();
}

bool WriteSettingsLanguage(const QString& settingsPath, int languageIndex) {
    if (languageIndex < 0 || languageIndex > 14) return false;
    TXmlDoc doc;
    if (!doc.LoadFile(settingsPath.toStdString())) return false;
    if (!doc.FindElement("Config") || !doc.EnterElement() || !doc.FindElement("Language")) return false;
    // The attribute counts from one: index 1, identifier "1033", is stored as "2".
    const std::string cursel = std::to_string(languageIndex + 1);
    if (doc.GetAttribute("cursel") == cursel) return false;  // saving back would change nothing
    return doc.SetAttributeAt(doc.GetElementIndex(), "cursel", cursel) && doc.SaveFile(settingsPath.toStdString());
}

bool ApplyRegistryLanguage(const QString& settingsPath, const QString& registryFile) {
    const auto value = RegistryFile(registryFile).ReadString(kLanguageRegistryKey, kLanguageRegistryValue);
    // An unknown identifier arrives as -1, which WriteSettingsLanguage turns down before it loads
    // the file.
    return value && WriteSettingsLanguage(settingsPath, LanguageIndexOfLangId(*value));
}
