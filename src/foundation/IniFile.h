#pragma once
// Reader of the skin's layout files: one file and one section at a time, a key's value as text,
// and helpers that split a value such as "10,20,300,40" into its fields. The value is never split
// by the reader itself.
#include <QtCore/QString>

class CIniFile {
public:
    // Points at "checkback.ini" in the program's module folder, with no section yet.
    CIniFile();
    virtual ~CIniFile();

    // 1 when both are non-empty (and at most 259 characters); otherwise 0 and later reads give 0.
    int SetFile(const QString& file, const QString& section);

    // 1 with the key's value (surrounding blanks removed, at most 1023 bytes); 0 with an empty value
    // when the file, the section or the key is missing or the value is empty. Untouched when the
    // reader has no valid file and section.
    int GetString(const char* key, QString& value) const;

    // The zero-based field of a delimited text; empty when there is no such field.
    static QString GetField(const QString& text, int index, const QString& delimiter = QStringLiteral(","));
    // The field read as a decimal integer (leading blanks and a sign allowed, trailing characters
    // ignored): 1 when a number was read, else value 0 and result 0.
    static int GetFieldInt(const QString& text, int index, int& value,
                           const QString& delimiter = QStringLiteral(","));

    // The folder of the running program's executable, ending in "/".
    static QString GetModuleFolder();

private:
    QString m_section;
    QString m_file;
    int m_valid = 0;
};

// A switch of "Lan.ini" in the program folder, section "language" (lan, playback, showptz):
// its number, 0 when the file, the key or a number is missing.
int ReadLanIniSwitch(const char* key);
