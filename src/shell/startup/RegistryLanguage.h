#pragma once
// The installer (and a change of UI language) leaves a Windows language identifier under
// "LANG" in the registry; at start-up it becomes the selected language of "Systemcfg.xml".
#include <QtCore/QString>

// The UI language index 0 to 14 of a decimal language identifier ("1033" -> 1); -1 for others.
int LanguageIndexOfLangId(const QString& langId);
// The language identifier of an index 0 to 14 ("1049" for 2); empty for others.
QString LangIdOfLanguageIndex(int languageIndex);

// Writes the language index 0 to 14 into the "cursel" attribute of "Config"/"Language" of the
// settings file. True when the file was changed.
bool WriteSettingsLanguage(const QString& settingsPath, int languageIndex);

// Writes the registry's language into the "cursel" attribute of "Config"/"Language" of the
// settings file. Nothing is written when the value, the file, "Config" or "Language" is missing
// or the value is not one of the fifteen identifiers. True when the file was changed.
bool ApplyRegistryLanguage(const QString& settingsPath, const QString& registryFile = QString());
