/*
 * Reads and changes text values grouped under key paths in an INI file. Nothing is cached: a read
 * parses the whole file again, while a write or delete parses it, changes the list of sections in
 * memory and writes all of it back. One process-wide lock is held over that whole cycle, so two
 * threads changing different values don't lose each other's change. ClassifyRegistryLine decides
 * which lines survive the parsing.
 */
#include "platform/RegistryFile.h"

#include "platform/AtomicFile.h"
#include "platform/ProgramDir.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <mutex>
#include <vector>

namespace {

// One lock for every registry file of the process: reads and rewrites never interleave.
std::mutex g_registryMutex;

struct Entry {
    QString name;
    QString value;
};
struct Section {
    QString key;
    std::vector<Entry> entries;
};
using Sections = std::vector<Section>;

// Slashes become backslashes and trailing ones go, so "A/B/" and "A\B" name the same section. Keys
// from the file and keys from callers both pass through here before they are compared.
QString normalKey(QString key) {
    key.replace('/', '\\');
    while (key.endsWith('\\')) key.chop(1);
    return key;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString escapeValue(QString value) {
    // The percent sign goes first: done last, it would also escape the signs that the other two
    // replacements put in, and a line feed would end up as "%250A".
    value.replace('%', QStringLiteral("%25"));
    value.replace('\r', QStringLiteral("%0D"));
    return value.replace('\n', QStringLiteral("%0A"));
}

QString unescapeValue(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        bool ok = false;
        // A percent sign counts as an escape only when two characters follow it and they read as
        // hex: "%25" gives 37, the percent sign, while the one at the end of "100%" is copied as
        // it stands.
        const int code = text[i] == '%' && i + 2 < text.size() ? text.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (ok) {
            out += QChar(code);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

Sections readSections(const QString& path) {
    Sections sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return sections;
    for (const QString& rawLine : QString::fromUtf8(file.readAll()).split('\n')) {
        switch (ClassifyRegistryLine(rawLine, !sections.empty())) {
        case RegistryLine::Section: {
            const QString line = rawLine.trimmed();
            sections.push_back({normalKey(line.mid(1, line.size() - 2)), {}});
            break;
        }
        case RegistryLine::Entry: {
            const int eq = rawLine.indexOf('=');
            // The first "=" splits the line, so a value may contain more of them. Spaces around
            // the value are kept; only the carriage return of a CRLF line end is taken off.
            QString value = rawLine.mid(eq + 1);
            if (value.endsWith('\r')) value.chop(1);
            sections.back().entries.push_back({rawLine.left(eq).trimmed(), unescapeValue(value)});
            break;
        }
        case RegistryLine::Ignored:
        case RegistryLine::Skipped:
            break;
        }
    }
    return sections;
}

// Before a rewrite: a file that is there but cannot be read is set aside rather than replaced
// by one that holds only the new value.
Sections readSectionsForRewrite(const QString& path) {
    QFile file(path);
    if (file.exists() && !file.open(QIODevice::ReadOnly)) SetAsideUnreadableFile(path, file.errorString());
    return readSections(path);
}

bool writeSections(const QString& path, const Sections& sections) {
    QString text;
    for (const Section& s : sections) {
        // Deleting the last value of a section also drops its header here. Comment lines aren't in
        // the list either, so a rewrite loses them.
        if (s.entries.empty()) continue;
        text += '[' + s.key + QStringLiteral("]\n");
        for (const Entry& e : s.entries) text += e.name + '=' + escapeValue(e.value) + '\n';
        text += '\n';
    }
    // Device and transfer-server logins are kept here.
    return WriteFileAtomically(path, text.toUtf8(), nullptr, FileReaders::OwnerOnly);
}

Section* findSection(Sections& sections, const QString& key) {
    for (Section& s : sections)
        if (sameName(s.key, key)) return &s;
    return nullptr;
}

// Accepts the null that findSection returns for an unknown key, so the two lookups can be chained.
// With duplicate names the first one wins.
Entry* findEntry(Section* section, const QString& name) {
    if (!section) return nullptr;
    for (Entry& e : section->entries)
        if (sameName(e.name, name)) return &e;
    return nullptr;
}

// Names may not break the file's lines or sections.
bool usableName(const QString& keyPath, const QString& name) {
    auto clean = [](const QString& s) { return !s.contains('\n') && !s.contains('\r'); };
    return clean(keyPath) && !keyPath.contains(']') && clean(name) && !name.trimmed().isEmpty() && !name.contains('=');
}

}  // namespace

RegistryLine ClassifyRegistryLine(const QString& rawLine, bool inSection) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(';')) return RegistryLine::Ignored;
    if (line.startsWith('[') && line.endsWith(']')) return RegistryLine::Section;
    // A name must be there: an entry without one could never be asked for, and is dropped.
    const int eq = rawLine.indexOf('=');
    return inSection && eq > 0 && !rawLine.left(eq).trimmed().isEmpty() ? RegistryLine::Entry : RegistryLine::Skipped;
}

RegistryFile::RegistryFile(const QString& filePath)
    : m_path(filePath.isEmpty() ? GetProgramDir() + QStringLiteral("Registry.ini") : filePath) {}

std::optional<QString> RegistryFile::ReadString(const QString& keyPath, const QString& name) const {
    std::lock_guard lock(g_registryMutex);
    Sections sections = readSections(m_path);
    if (const Entry* e = findEntry(findSection(sections, normalKey(keyPath)), name)) return e->value;
    return std::nullopt;
}

int RegistryFile::ReadInt(const QString& keyPath, const QString& name, int fallback) const {
    const auto text = ReadString(keyPath, name);
    bool ok = false;
    // Text such as "12x", or a number beyond the range of int, leaves ok false and so yields the
    // fallback.
    const int value = text ? text->trimmed().toInt(&ok) : 0;
    return ok ? value : fallback;
}

bool RegistryFile::WriteString(const QString& keyPath, const QString& name, const QString& value) {
    if (!usableName(keyPath, name)) return false;
    std::lock_guard lock(g_registryMutex);
    Sections sections = readSectionsForRewrite(m_path);
    const QString key = normalKey(keyPath);
    Section* section = findSection(sections, key);
    if (!section) {
        sections.push_back({key, {}});
        // Taken after the push_back, which may move the sections and leave older pointers
        // dangling.
        section = &sections.back();
    }
    if (Entry* e = findEntry(section, name))
        e->value = value;
    else
        section->entries.push_back({name.trimmed(), value});
    return writeSections(m_path, sections);
}

bool RegistryFile::WriteInt(const QString& keyPath, const QString& name, int value) {
    return WriteString(keyPath, name, QString::number(value));
}

bool RegistryFile::DeleteValue(const QString& keyPath, const QString& name) {
    std::lock_guard lock(g_registryMutex);
    Sections sections = readSectionsForRewrite(m_path);
    Section* section = findSection(sections, normalKey(keyPath));
    if (!findEntry(section, name)) return true;
    // Removes duplicates of the name too; otherwise the next one would show up at the next read.
    // The section isn't null here, since findEntry found an entry in it.
    std::erase_if(section->entries, [&](const Entry& e) { return sameName(e.name, name); });
    return writeSections(m_path, sections);
}
