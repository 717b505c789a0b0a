/*
 * Builds one SQL script per language in memory by filling the placeholders of a shared template.
 * BuildSysConfigScripts reads both inputs and calls Script for each language, which has Rows
 * generate the INSERT statements with names checked and quoted by Name and Quoted. A name that
 * breaks a rule throws, and the exception ends the whole build, so the result holds either
 * finished scripts or an error.
 */
#include "SysConfigScripts.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringConverter>
#include <QtCore/QStringList>

#include <stdexcept>

namespace {

constexpr int kTriggerPlans = 15;     // the program relies on plans 1 to 15
constexpr int kTimeSchedules = 15;    // the schedule editor lists 1 to 15
constexpr int kTourGroups = 8;
// One character per quarter of an hour: 24 x 4.
constexpr int kQuartersPerDay = 96;
constexpr int kMaxNameCharacters = 32;
// These are used as column names of TimeSchedule, so they must match the schema's spelling.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kFileServerPort = "5000";

// An SQL string literal. The script runner's comment and terminator characters must not appear
// in names, since they would split the statement.
QString Quoted(const QString& text) {
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1String("--")))
        throw std::runtime_error("name holds a script control character: " + text.toStdString());
    // Doubling the quotes keeps a name inside its literal: O'Clock becomes 'O''Clock'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\'');
}

// "Plan {n}" with number 7 gives 'Plan 7'. A missing key gives an empty literal.
QString Name(const QJsonObject& texts, const char* key, int number) {
    const QString text = texts.value(QLatin1String(key)).toString().replace(QLatin1String("{n}"), QString::number(number));
    // Measured after the number is filled in and before quoting. toUcs4 counts code points, so a
    // character stored as a surrogate pair counts once.
    if (text.toUcs4().size() > kMaxNameCharacters)
        throw std::runtime_error("name longer than 32 characters: " + text.toStdString());
    return Quoted(text);
}

QString Rows(const QJsonObject& texts) {
    QStringList lines;
    // Passing all values to one arg() call fills the markers in a single pass, so a "%1" inside a
    // name stays as text.
    for (int n = 1; n <= kTriggerPlans; ++n)
        lines << QStringLiteral("INSERT INTO Trigger (ID, Name, AlarmSound, SoundType, AlarmSoundFile, RingTime, AlarmRec, "
                                "AlarmRecTime, AlarmPreview, AlarmWrite, AlarmMap, Preset) "
                                "VALUES (%1, %2, 1, 0, '', 5, 0, 5, 0, 1, 0, 0);")
                     .arg(QString::number(n), Name(texts, "plan", n));
    QStringList days, columns;
    for (const char* day : kDays) columns << QLatin1String(day);
    for (int n = 1; n <= kTimeSchedules; ++n) {
        // Schedule 1 is active around the clock (devices found on the LAN are armed with it);
        // the others start empty for the operator to fill.
        const QString day = QLatin1Char('\'') + QString(kQuartersPerDay, QLatin1Char(n == 1 ? '3' : '0')) + QLatin1Char('\'');
        // The same day string is repeated for all seven columns, keeping the value count equal to
        // the column count.
        QStringList values;
        for (int i = 0; i < int(std::size(kDays)); ++i) values << day;
        lines << QStringLiteral("INSERT INTO TimeSchedule (ID, Name, %1) VALUES (%2, %3, %4);")
                     .arg(columns.join(QLatin1String(", ")), QString::number(n), Name(texts, "schedule", n),
                          values.join(QLatin1String(", ")));
    }
    for (int n = 1; n <= kTourGroups; ++n)
        lines << QStringLiteral("INSERT INTO GroupInfo (ID, GroupName, Layout, Circle, Delay) VALUES (%1, %2, 4, 0, 10);")
                     .arg(QString::number(n), Name(texts, "group", n));
    lines << QStringLiteral("INSERT INTO FILESERVER (ID, EnableServer, ListenPort) VALUES (1, 0, '%1');")
                 .arg(QLatin1String(kFileServerPort));
    return lines.join(QLatin1Char('\n'));
}

// The rows go in before the line endings are converted, because Rows joins its statements with a
// bare line feed.
QByteArray Script(QString text, const QJsonObject& texts) {
    text.replace(QLatin1String("{language}"), texts.value(QLatin1String("language")).toString());
    text.replace(QLatin1String("{rows}"), Rows(texts));
    // Reducing to bare line feeds first keeps an existing CR LF from turning into CR CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n"), QLatin1String("\r\n"));
    // The encoder writes no byte-order mark by default, so FF FE is put in front by hand.
    QStringEncoder toUtf16(QStringConverter::Utf16LE);
    return QByteArray("\xff\xfe", 2) + QByteArray(toUtf16(text));
}

bool ReadFile(const QString& path, QByteArray* bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    *bytes = file.readAll();
    return true;
}

}  // namespace

SysConfigScripts BuildSysConfigScripts(const QString& sqlgenFolder) {
    SysConfigScripts result;
    QByteArray templateBytes, textBytes;
    if (!ReadFile(sqlgenFolder + QStringLiteral("/template.sql.in"), &templateBytes) ||
        !ReadFile(sqlgenFolder + QStringLiteral("/texts.json"), &textBytes)) {
        result.error = QStringLiteral("cannot read template.sql.in or texts.json in ") + sqlgenFolder;
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument texts = QJsonDocument::fromJson(textBytes, &parseError);
    // A null document means the JSON did not parse.
    if (texts.isNull()) {
        result.error = QStringLiteral("texts.json: ") + parseError.errorString();
        return result;
    }
    const QString templateText = QString::fromUtf8(templateBytes);
    try {
        for (const QJsonValue language : texts.object().value(QLatin1String("languages")).toArray()) {
            const QJsonObject languageTexts = language.toObject();
            const QString code = languageTexts.value(QLatin1String("code")).toString();
            // Files are keyed by language code, so a repeated code replaces the earlier script.
            result.files.insert(QStringLiteral("SysConfig_%1.sql").arg(code), Script(templateText, languageTexts));
        }
    } catch (const std::runtime_error& error) {
        // Scripts finished before the bad name are dropped too, so a caller never gets a partial
        // set.
        result.files.clear();
        result.error = QString::fromStdString(error.what());
    }
    return result;
}
