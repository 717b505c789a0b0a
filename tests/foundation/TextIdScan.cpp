#include "foundation/TextIdScan.h"

#include "foundation/EventTextTable.h"
#include "foundation/TextTable.h"
#include "foundation/XmlDoc.h"
#include "platform/ProgramDir.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <map>

namespace {

void AddNumbers(const QString& list, std::set<int>& ids) {
    static const QRegularExpression number(QStringLiteral("\\d+"));
    for (auto it = number.globalMatch(list); it.hasNext();) ids.insert(it.next().captured(0).toInt());
}

void Collect(const QRegularExpression& re, const QString& text, std::set<int>& ids) {
    for (auto it = re.globalMatch(text); it.hasNext();) AddNumbers(it.next().captured(1), ids);
}

}  // namespace

UsedTextIds ScanSourceForTextIds(const QString& sourceRoot) {
    static const QRegularExpression uiCall(QStringLiteral("\\bGetLangText\\s*\\(\\s*(\\d+)\\s*\\)"));
    static const QRegularExpression eventCall(
        QStringLiteral("\\bg_EventTextTable\\s*(?:\\.|->)\\s*GetText\\s*\\(\\s*(\\d+)\\s*,"));
    static const QRegularExpression uiMarker(QStringLiteral("ui-text-ids:([\\d ,\\t]+)"));
    static const QRegularExpression eventMarker(QStringLiteral("event-text-ids:([\\d ,\\t]+)"));
    static const QRegularExpression playbackCall(QStringLiteral("\\bGetPlaybackText\\s*\\(\\s*(\\d+)\\s*\\)"));
    static const QRegularExpression playbackMarker(QStringLiteral("playback-text-ids:([\\d ,\\t]+)"));
    UsedTextIds used;
    QDirIterator it(sourceRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        Collect(uiCall, text, used.ui);
        Collect(uiMarker, text, used.ui);
        Collect(eventCall, text, used.event);
        Collect(eventMarker, text, used.event);
        Collect(playbackCall, text, used.playback);
        Collect(playbackMarker, text, used.playback);
    }
    return used;
}

void LoadShippedTextTables() {
    SetProgramDirOverride(QStringLiteral(VANTREL_SOURCE_DIR "/data/"));
    g_EventTextTable.Load();
    g_UiTextTable.Load();
    SetProgramDirOverride(QString());
}

std::vector<std::string> CheckTextTableFile(const QString& path) {
    std::vector<std::string> problems;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {"cannot read " + path.toStdString()};
    const QByteArray bytes = file.readAll();

    TXmlDoc doc;
    if (!doc.SetDocText(bytes.toStdString())) problems.push_back("not well-formed: " + doc.GetResult());

    QString pattern = QStringLiteral("^<Item macro=\"[A-Za-z0-9_]+\" code=\"(\\d+)\"");
    for (const char* attribute : kLanguageAttributes)
        pattern += QStringLiteral(" %1=\"[^\"]+\"").arg(QString::fromLatin1(attribute));
    pattern += QStringLiteral("\\s*/>$");
    const QRegularExpression item(pattern);

    std::map<int, int> lineOfCode;
    int lineNumber = 0;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        ++lineNumber;
        const QString line = QString::fromUtf8(rawLine).trimmed();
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
