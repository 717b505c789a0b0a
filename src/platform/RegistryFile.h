#pragma once
// The values the system keeps in the Windows registry, kept in one INI file beside the program
// ("Registry.ini"). Each registry key path is a section, written as the key stands:
//   [HKEY_LOCAL_MACHINE\Software\Dalvenor\Surveillance client]
//   LANG=1033
// Key paths and value names compare without regard to case, as the registry does. Values are
// text; "%", CR and LF inside a value are written as %25, %0D and %0A so every value reads back
// as written. Every write replaces the file in one step, so a crash never leaves half a file.
#include <QtCore/QString>
#include <optional>

// The key and value of the installer's language (a decimal Windows language identifier).
inline const QString kLanguageRegistryKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Dalvenor\\Surveillance client");
inline const QString kLanguageRegistryValue = QStringLiteral("LANG");

// How the reader takes one line of the file. A line it skips is lost at the next write, so the
// start-up check asks this same question.
enum class RegistryLine { Ignored, Section, Entry, Skipped };
// inSection: a section line came before this one.
RegistryLine ClassifyRegistryLine(const QString& rawLine, bool inSection);

class RegistryFile {
public:
    // The file beside the program, unless a path is given.
    explicit RegistryFile(const QString& filePath = QString());

    std::optional<QString> ReadString(const QString& keyPath, const QString& name) const;
    // The value read as a decimal number; the fallback when missing or not a number.
    int ReadInt(const QString& keyPath, const QString& name, int fallback) const;

    bool WriteString(const QString& keyPath, const QString& name, const QString& value);
    bool WriteInt(const QString& keyPath, const QString& name, int value);
    // True when the value is gone afterwards (removed or never there).
    bool DeleteValue(const QString& keyPath, const QString& name);

    QString filePath() const { return m_path; }

private:
    QString m_path;
};
