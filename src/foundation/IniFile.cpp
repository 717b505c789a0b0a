/*
 * Looks up single values in an ini file and cuts delimited values into fields. SetFile picks the
 * file and section, and GetString then opens and scans the file anew on each call, so edits on
 * disk show up without a reload. GetField and GetFieldInt keep no state and work on any text,
 * usually one that GetString returned. ReadLanIniSwitch runs the whole sequence for one key.
 */
#include "foundation/IniFile.h"

#include "platform/Drives.h"
#include "platform/ProgramDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <algorithm>
#include <climits>
#include <optional>

namespace {

constexpr int kMaxPathChars = 259;
constexpr int kValueBuffer = 1024;

QByteArray Trimmed(const QByteArray& text) { return text.trimmed(); }

// Reads one value the way the platform's profile functions do: sections and keys compared
// without regard to case, blanks around keys and values dropped, a value in matching quotes
// unquoted, lines starting with ";" ignored.
std::optional<QByteArray> ReadProfileValue(const QString& path, const QByteArray& section, const QByteArray& key) {
    QFile file(ToNativePath(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool inSection = false;
    bool firstLine = true;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // A UTF-8 byte order mark would hide the "[" of a section header on the first line.
        if (firstLine && line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
        firstLine = false;
        line = Trimmed(line);
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[')) {
            const int close = line.indexOf(']');
            // For "[ lan ]" this takes the five characters between the brackets and trims them to
            // "lan"; without a "]" the rest of the line is the name.
            const QByteArray name = Trimmed(line.mid(1, close < 0 ? -1 : close - 1));
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf('=');
        if (!inSection || eq < 0) continue;
        // The first matching key wins. A section that appears again further down is searched as
        // well.
        if (Trimmed(line.left(eq)).compare(key, Qt::CaseInsensitive) != 0) continue;
        QByteArray value = Trimmed(line.mid(eq + 1));
        // The size check keeps a lone quote from serving as both opening and closing one. Blanks
        // inside the quotes survive, since trimming came before.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value.left(kValueBuffer - 1);
    }
    return std::nullopt;
}

}  // namespace

// Marked valid although the section is still empty; GetString tests for that and answers 0 with an
// empty value until SetFile is called.
CIniFile::CIniFile() : m_file(GetModuleFolder() + QStringLiteral("checkback.ini")), m_valid(1) {}

CIniFile::~CIniFile() = default;

int CIniFile::SetFile(const QString& file, const QString& section) {
    // Cleared before the checks, so a refused call does not leave the earlier file and section in
    // use.
    m_file.clear();
    m_section.clear();
    m_valid = 0;
    // Longer names are refused rather than cut, so a cut name never reads another file.
    if (file.isEmpty() || section.isEmpty() || file.size() > kMaxPathChars || section.size() > kMaxPathChars)
        return 0;
    m_file = file;
    m_section = section;
    m_valid = 1;
    return 1;
}

int CIniFile::GetString(const char* key, QString& value) const {
    if (!m_valid) return 0;
    value.clear();
    if (!key || !*key || m_section.isEmpty()) return 0;
    const auto read = ReadProfileValue(m_file, m_section.toUtf8(), QByteArray(key));
    if (!read || read->isEmpty()) return 0;
    value = QString::fromUtf8(*read);
    return 1;
}

// Walks from delimiter to delimiter: for index 2 of "10,20,300,40" the start moves 0, 3, 6 and the
// next comma at 9 yields "300". An empty delimiter makes the whole text field 0.
QString CIniFile::GetField(const QString& text, int index, const QString& delimiter) {
    if (delimiter.isEmpty()) return index == 0 ? text : QString();
    qsizetype start = 0;
    for (int field = 0;; ++field) {
        const qsizetype pos = text.indexOf(delimiter, start);
        if (field == index) {
            if (pos < 0) return text.mid(start);
            return text.mid(start, pos - start);
        }
        if (pos < 0) return QString();
        start = pos + 1;
    }
}

int CIniFile::GetFieldInt(const QString& text, int index, int& value, const QString& delimiter) {
    const QString field = GetField(text, index, delimiter);
    qsizetype i = 0;
    while (i < field.size() && field[i].isSpace()) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    const qsizetype digitsStart = i;
    long long number = 0;
    // Capping at 2147483648 on each step keeps long digit runs from overflowing. The cap lies one
    // above INT_MAX so that INT_MIN can still be reached after negation.
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        number = std::min<long long>(number * 10 + (field[i].unicode() - '0'), 1LL + INT_MAX);
    if (i == digitsStart) {
        value = 0;
        return 0;
    }
    number = negative ? -number : number;
    value = static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
    return 1;
}

QString CIniFile::GetModuleFolder() {
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

int ReadLanIniSwitch(const char* key) {
    CIniFile lan;
    lan.SetFile(GetProgramDir() + QStringLiteral("Lan.ini"), QStringLiteral("language"));
    QString value;
    // Both results can be ignored: on failure the value stays empty, and toInt gives 0 for that as
    // for text that is no number.
    lan.GetString(key, value);
    return value.toInt();
}
