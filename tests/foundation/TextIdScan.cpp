/*
 * Finds text ids by matching patterns and counting brackets in the source text, without parsing
 * C++. The sources are read once and the function bodies in them located; starting from three
 * known look-ups, the list of wrappers then grows pass by pass until a pass adds nothing. Only
 * after that are the calls of each wrapper examined, since an id may sit in a call of a wrapper
 * found last. The ids go into the set of the wrapper's table, together with those from marker
 * comments. Two further functions load the shipped tables and check a table file line by line.
 */
#include "foundation/TextIdScan.h"

#include "foundation/EventTextTable.h"
#include "foundation/TextTable.h"
#include "foundation/XmlDoc.h"
#include "platform/ProgramDir.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <map>

namespace {

// Takes every run of digits, whatever stands between them, so "10290, 10291 10292" adds three ids.
void AddNumbers(const QString& list, std::set<int>& ids) {
    static const QRegularExpression number(QStringLiteral("\\d+"));
    for (auto it = number.globalMatch(list); it.hasNext();) ids.insert(it.next().captured(0).toInt());
}

// The pattern must have a first capture group holding the list of numbers; a text may contain
// several such lists.
void Collect(const QRegularExpression& re, const QString& text, std::set<int>& ids) {
    for (auto it = re.globalMatch(text); it.hasNext();) AddNumbers(it.next().captured(1), ids);
}

struct SourceFile {
    QString path;
    QString text;
    // Set from the file's ending. It matters for scope: what a header defines or declares can be
    // called from any file.
    bool header = false;
};

// A function defined in a file: its parameters and where its body lies.
struct Definition {
    QString name;
    // The raw pieces between commas, not trimmed. An empty list still gives one empty piece, and
    // DeclaredInAHeader splits in the same way, so the two counts can be compared.
    QStringList parameters;
    // The index of the opening brace, while bodyEnd is one past the closing brace; their
    // difference is the length of the body with both braces.
    qsizetype bodyBegin = 0;
    qsizetype bodyEnd = 0;
};

// Returns the set itself, not a copy, so that the caller can add to it.
std::set<int>& IdsOf(UsedTextIds& used, TextTableKind table) {
    switch (table) {
        case TextTableKind::Event: return used.event;
        case TextTableKind::Playback: return used.playback;
        case TextTableKind::Ui: break;
    }
    return used.ui;
}

// Skips a string or character literal starting at `at`; returns the index after it.
qsizetype SkipLiteral(const QString& text, qsizetype at) {
    // Only the same kind of quote ends the literal, so the apostrophe in "it's" doesn't.
    const QChar quote = text[at];
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        // Steps over the escaped character, so that \" doesn't end the literal.
        if (text[i] == QLatin1Char('\\')) ++i;
        else if (text[i] == quote) return i + 1;
    }
    // An unclosed literal runs to the end of the text, which also ends the loops of the callers.
    return text.size();
}

// The three kinds share one depth count and are not matched against each other. Angle brackets are
// left out, as the same characters also serve as comparisons and arrows.
bool Opens(QChar c) { return c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['); }
bool Closes(QChar c) { return c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']'); }
bool Quote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

// The index just past the bracket closing the one at `open`, or -1.
qsizetype PastClosing(const QString& text, qsizetype open) {
    // For "(a[1])" with open = 0 the depth goes 1, 2, 1, 0 and the result is 6, one past the last
    // bracket.
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (Quote(text[i])) {
            // One less than the index after the literal, because the loop's own step adds it
            // again. Brackets and commas inside literals are thus never counted.
            i = SkipLiteral(text, i) - 1;
            continue;
        }
        if (Opens(text[i])) ++depth;
        if (Closes(text[i]) && --depth == 0) return i + 1;
    }
    return -1;
}

// The top-level arguments of the call whose "(" is at `open`.
QStringList CallArguments(const QString& text, qsizetype open) {
    const qsizetype end = PastClosing(text, open);
    // An unclosed call gives no arguments, and both callers then skip it through their check of
    // the argument's position.
    if (end < 0) return {};
    QStringList arguments;
    int depth = 0;
    qsizetype from = open + 1;
    // Stops before the closing bracket at end - 1. For "(1, f(2, 3))" only the first comma is at
    // depth 0, which gives "1" and "f(2, 3)".
    for (qsizetype i = open + 1; i < end - 1; ++i) {
        if (Quote(text[i])) {
            i = SkipLiteral(text, i) - 1;
            continue;
        }
        if (Opens(text[i])) ++depth;
        if (Closes(text[i])) --depth;
        if (text[i] == QLatin1Char(',') && depth == 0) {
            arguments.append(text.mid(from, i - from).trimmed());
            from = i + 1;
        }
    }
    // The last argument has no comma after it. A call with empty brackets therefore gives one
    // empty argument, not an empty list.
    arguments.append(text.mid(from, end - 1 - from).trimmed());
    return arguments;
}

// A dotted name matches with "." as well as "->", with blanks allowed around them. The word
// boundary in front keeps a longer name that merely ends in this one from matching.
QRegularExpression CallPattern(const QString& name) {
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) return QRegularExpression(QStringLiteral("\\b%1\\s*\\(").arg(name));
    return QRegularExpression(
        QStringLiteral("\\b%1\\s*(?:\\.|->)\\s*%2\\s*\\(").arg(name.left(dot), name.mid(dot + 1)));
}

// The "(" of every call of the wrapper in the text.
std::vector<qsizetype> CallsOf(const QString& text, const TextWrapper& wrapper) {
    // A plain search for the part after the dot, or for the whole name if there is no dot, spares
    // most texts the slower pattern. The full dotted name wouldn't do, since the source may write
    // it with "->" or blanks.
    const QString bare = wrapper.name.mid(wrapper.name.lastIndexOf(QLatin1Char('.')) + 1);
    if (!text.contains(bare)) return {};
    std::vector<qsizetype> opens;
    const QRegularExpression call = CallPattern(wrapper.name);
    // The pattern ends with the bracket, so the last matched character is the "(" that
    // CallArguments needs.
    for (auto it = call.globalMatch(text); it.hasNext();) opens.push_back(it.next().capturedEnd() - 1);
    return opens;
}

// The text ids an argument names: a number, a kName constant of the file, or a choice of those.
std::set<int> IdsInArgument(const QString& argument, const QString& fileText) {
    // Both branches must be single words and the condition may hold no other "?", so a nested
    // choice gives no ids.
    static const QRegularExpression choice(QStringLiteral("^[^?]*\\?\\s*(\\w+)\\s*:\\s*(\\w+)$"));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    static const QRegularExpression constantName(QStringLiteral("^k[A-Z]\\w*$"));
    // A wrapper's own parameter with a default text: "int caption = 10292".
    static const QRegularExpression defaultValue(
        QStringLiteral("^(?:const\\s+)?(?:int|unsigned|UINT|long)\\s+\\w+\\s*=\\s*(.+)$"));
    QString given = argument;
    // The call pattern also matches declarations and definitions, whose "argument" is then a
    // parameter. "int caption = 10292" is cut down to 10292, while a plain "int caption" matches
    // nothing below and adds no id.
    if (const auto m = defaultValue.match(argument); m.hasMatch()) given = m.captured(1).trimmed();
    QStringList values{given};
    // "on ? 10335 : kCaption" becomes the two values 10335 and kCaption, each resolved on its own.
    if (const auto m = choice.match(given); m.hasMatch()) values = {m.captured(1), m.captured(2)};
    std::set<int> ids;
    for (const QString& value : values) {
        if (digits.match(value).hasMatch()) {
            if (value.toInt() != 0) ids.insert(value.toInt());  // 0 stands for "no text"
        } else if (constantName.match(value).hasMatch()) {
            // Takes the first assignment of a plain number to the name in this file. A constant
            // that is defined elsewhere adds nothing.
            const QRegularExpression defined(QStringLiteral("\\b%1\\s*=\\s*(\\d+)\\s*;").arg(value));
            if (const auto m = defined.match(fileText); m.hasMatch()) ids.insert(m.captured(1).toInt());
        }
    }
    return ids;
}

std::vector<Definition> DefinitionsIn(const QString& text) {
    // A function or named lambda: name, parameters without parentheses inside, then its body.
    static const QRegularExpression head(QStringLiteral(
        "\\b(\\w+)\\s*(?:=\\s*\\[[^\\]]*\\]\\s*)?\\(([^(){};]*)\\)\\s*(?:const\\s*)?(?:noexcept\\s*)?"
        "(?:mutable\\s*)?(?:->\\s*[\\w:<>]+\\s*)?\\{"));
    // "if (ready) {" has the same shape as a definition, so these words are sorted out by name.
    static const QStringList keywords{QStringLiteral("if"), QStringLiteral("for"), QStringLiteral("while"),
                                      QStringLiteral("switch"), QStringLiteral("catch")};
    std::vector<Definition> definitions;
    for (auto it = head.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (keywords.contains(m.captured(1))) continue;
        Definition d{m.captured(1), m.captured(2).split(QLatin1Char(',')), m.capturedEnd() - 1, 0};
        // Matching goes on right behind the opening brace, so a named lambda inside a function
        // becomes a definition of its own and its body lies within the outer one. A body that
        // never closes is dropped.
        d.bodyEnd = PastClosing(text, d.bodyBegin);
        if (d.bodyEnd > 0) definitions.push_back(std::move(d));
    }
    return definitions;
}

// The name of an int parameter, empty for any other.
QString IntParameterName(const QString& parameter) {
    // "int id = 0" gives "id", while "const QString& text" gives an empty name.
    static const QRegularExpression intParameter(
        QStringLiteral("^\\s*(?:const\\s+)?(?:int|unsigned|UINT|long)\\s+(\\w+)\\s*(?:=.*)?$"));
    const auto m = intParameter.match(parameter);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Compares whole paths; both sides come from ReadSources, so they are spelled alike.
bool InScope(const TextWrapper& wrapper, const SourceFile& file) {
    return wrapper.onlyInFile.isEmpty() || wrapper.onlyInFile == file.path;
}

// All four fields count, because one function can be a wrapper several times over, for different
// arguments or tables. The search for wrappers ends only because repeats are recognised here.
bool SameWrapper(const TextWrapper& a, const TextWrapper& b) {
    return a.name == b.name && a.argument == b.argument && a.table == b.table && a.onlyInFile == b.onlyInFile;
}

// Whether a header declares the function with as many parameters and an int one at `parameter`:
// another function of the name (an overload, a helper of another file) is not the wrapper.
bool DeclaredInAHeader(const QString& name, int parameterCount, int parameter, const std::vector<SourceFile>& files) {
    const QRegularExpression declared(QStringLiteral("\\b%1\\s*\\(([^(){};]*)\\)").arg(name));
    for (const SourceFile& file : files) {
        if (!file.header || !file.text.contains(name)) continue;
        for (auto it = declared.globalMatch(file.text); it.hasNext();) {
            const QStringList parameters = it.next().captured(1).split(QLatin1Char(','));
            // The size is compared first, which also keeps the index within the list.
            if (parameters.size() == parameterCount && !IntParameterName(parameters[parameter]).isEmpty()) return true;
        }
    }
    return false;
}

// A function defined in a .cpp that no header declares is that file's own.
QString ScopeOf(const Definition& d, int parameter, const SourceFile& definedIn, const std::vector<SourceFile>& files) {
    // An empty scope lets the wrapper be followed in every file.
    if (definedIn.header || DeclaredInAHeader(d.name, int(d.parameters.size()), parameter, files)) return QString();
    return definedIn.path;
}

// The wrappers a function is, found by the int parameters it hands to a known wrapper.
std::vector<TextWrapper> WrappersMadeBy(const Definition& d, const SourceFile& file,
                                        const std::vector<SourceFile>& files,
                                        const std::vector<TextWrapper>& known) {
    std::vector<TextWrapper> found;
    // Calls are looked for in the cut-out body only, and the positions found are relative to it,
    // so CallArguments must get the same string.
    const QString body = file.text.mid(d.bodyBegin, d.bodyEnd - d.bodyBegin);
    for (const TextWrapper& wrapper : known) {
        if (!InScope(wrapper, file)) continue;
        for (qsizetype open : CallsOf(body, wrapper)) {
            const QStringList arguments = CallArguments(body, open);
            if (wrapper.argument >= arguments.size()) continue;
            for (int p = 0; p < d.parameters.size(); ++p) {
                const QString parameter = IntParameterName(d.parameters[p]);
                // The parameter must be passed on unchanged; "id + 1" doesn't count. For Tell(int
                // type, int id) with GetLangText(id) in its body, the result is Tell with argument
                // 1 and the Ui table. Two such calls give the same entry twice, which
                // FindMoreWrappers filters out.
                if (!parameter.isEmpty() && arguments[wrapper.argument] == parameter)
                    found.push_back({d.name, p, wrapper.table, ScopeOf(d, p, file, files)});
            }
        }
    }
    return found;
}

// Adds every function that hands an int parameter to a known wrapper; true when any was new.
bool FindMoreWrappers(const std::vector<SourceFile>& files, const std::vector<std::vector<Definition>>& definitions,
                      std::vector<TextWrapper>& wrappers) {
    bool added = false;
    for (size_t f = 0; f < files.size(); ++f) {
        for (const Definition& d : definitions[f]) {
            // The search returns its own list and is finished with the wrappers before the loop
            // adds to them, so growing that vector here does no harm.
            for (const TextWrapper& found : WrappersMadeBy(d, files[f], files, wrappers)) {
                if (std::any_of(wrappers.begin(), wrappers.end(),
                                [&](const TextWrapper& w) { return SameWrapper(w, found); }))
                    continue;
                wrappers.push_back(found);
                // A function visited earlier in this pass may call the wrapper just added, so the
                // caller has to run another pass.
                added = true;
            }
        }
    }
    return added;
}

std::vector<SourceFile> ReadSources(const QString& sourceRoot) {
    std::vector<SourceFile> files;
    QDirIterator it(sourceRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that can't be opened is left out without a message.
        if (!file.open(QIODevice::ReadOnly)) continue;
        files.push_back({file.fileName(), QString::fromUtf8(file.readAll()),
                         file.fileName().endsWith(QLatin1String(".h"))});
    }
    return files;
}

}  // namespace

UsedTextIds ScanSourceForTextIds(const QString& sourceRoot) {
    // The list ends at the first character that is not a digit, blank, comma or tab, so a marker
    // never runs on into the next line.
    static const QRegularExpression uiMarker(QStringLiteral("ui-text-ids:([\\d ,\\t]+)"));
    static const QRegularExpression eventMarker(QStringLiteral("event-text-ids:([\\d ,\\t]+)"));
    static const QRegularExpression playbackMarker(QStringLiteral("playback-text-ids:([\\d ,\\t]+)"));
    const std::vector<SourceFile> files = ReadSources(sourceRoot);
    std::vector<std::vector<Definition>> definitions;
    // Keeps definitions in step with files: entry f of one belongs to entry f of the other, as
    // FindMoreWrappers assumes.
    for (const SourceFile& file : files) definitions.push_back(DefinitionsIn(file.text));

    UsedTextIds used;
    used.wrappers = {{QStringLiteral("GetLangText"), 0, TextTableKind::Ui, {}},
                     {QStringLiteral("g_EventTextTable.GetText"), 0, TextTableKind::Event, {}},
                     {QStringLiteral("GetPlaybackText"), 0, TextTableKind::Playback, {}}};
    // The work is done in the condition. It comes to an end because the sources offer a limited
    // number of functions and parameters, and each combination is added once.
    while (FindMoreWrappers(files, definitions, used.wrappers)) {
    }
    for (const SourceFile& file : files) {
        for (const TextWrapper& wrapper : used.wrappers) {
            if (!InScope(wrapper, file)) continue;
            for (qsizetype open : CallsOf(file.text, wrapper)) {
                const QStringList arguments = CallArguments(file.text, open);
                // Calls with fewer arguments than the wrapper needs, such as those of another
                // function with the same name, are passed over.
                if (wrapper.argument < arguments.size())
                    IdsOf(used, wrapper.table).merge(IdsInArgument(arguments[wrapper.argument], file.text));
            }
        }
        Collect(uiMarker, file.text, used.ui);
        Collect(eventMarker, file.text, used.event);
        Collect(playbackMarker, file.text, used.playback);
    }
    return used;
}

void LoadShippedTextTables() {
    // Load takes no path, so the override has to be in place before both calls.
    SetProgramDirOverride(QStringLiteral(VANTREL_SOURCE_DIR "/data/"));
    g_EventTextTable.Load();
    g_UiTextTable.Load();
    SetProgramDirOverride(QString());
}

// An empty result means no problem was found. An unreadable file ends the check at once, while XML
// that is not well-formed still has its lines checked.
std::vector<std::string> CheckTextTableFile(const QString& path) {
    std::vector<std::string> problems;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {"cannot read " + path.toStdString()};
    const QByteArray bytes = file.readAll();

    TXmlDoc doc;
    if (!doc.SetDocText(bytes.toStdString())) problems.push_back("not well-formed: " + doc.GetResult());

    // The attributes must follow in the order of kLanguageAttributes, each after exactly one blank
    // and with a value that is not empty.
    QString pattern = QStringLiteral("^<Item macro=\"[A-Za-z0-9_]+\" code=\"(\\d+)\"");
    for (const char* attribute : kLanguageAttributes)
        pattern += QStringLiteral(" %1=\"[^\"]+\"").arg(QString::fromLatin1(attribute));
    pattern += QStringLiteral("\\s*/>$");
    const QRegularExpression item(pattern);

    std::map<int, int> lineOfCode;
    int lineNumber = 0;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        ++lineNumber;
        // Trimming removes the indent and any carriage return, so that the pattern can be tied to
        // both ends of the line.
        const QString line = QString::fromUtf8(rawLine).trimmed();
        // Lines without an item are not judged. An item spread over two lines is reported at the
        // line where it starts.
        if (!line.contains(QStringLiteral("<Item"))) continue;
        const auto match = item.match(line);
        if (!match.hasMatch()) {
            problems.push_back("line " + std::to_string(lineNumber) + " is not one complete Item: " +
                               line.left(80).toStdString());
            continue;
        }
        const int code = match.captured(1).toInt();
        const auto [at, inserted] = lineOfCode.emplace(code, lineNumber);
        if (!inserted)
            problems.push_back("code " + std::to_string(code) + " on line " + std::to_string(lineNumber) +
                               " already on line " + std::to_string(at->second));
    }
    return problems;
}
