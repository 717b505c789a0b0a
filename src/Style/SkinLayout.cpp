#include "SkinLayout.h"

#include "Style/SkinPaths.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>
#include <QtWidgets/QWidget>

namespace {

// The value of key in [section]; empty when any of them is missing.
QString readValue(const QString& file, const QString& section, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    QTextStream in(&f);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// Field n of a comma-separated value read as scanf("%d") would: leading blanks and a sign,
// trailing characters ignored; 0 when there is no number.
int fieldInt(const QString& value, int n) {
    const QString field = value.section(QLatin1Char(','), n, n).trimmed();
    int end = 0;
    if (end < field.size() && (field[end] == QLatin1Char('-') || field[end] == QLatin1Char('+'))) ++end;
    while (end < field.size() && field[end].isDigit()) ++end;
    return field.left(end).toInt();
}

}  // namespace

QRect ReadSkinRect(const QString& layoutName, const QString& key, const QString& section) {
    const QString value = readValue(SkinFile(layoutName), section, key);
    const int left = fieldInt(value, 0), top = fieldInt(value, 1), right = fieldInt(value, 2), bottom = fieldInt(value, 3);
    return QRect(left, top, right - left, bottom - top);
}

int ReadSkinScreenSize(const QString& layoutName, const QString& key) {
    return fieldInt(readValue(SkinFile(layoutName), QStringLiteral("SCREEN"), key), 1);
}

void ApplySkinLayout(const QString& layoutName, const std::vector<std::pair<const char*, QWidget*>>& controls) {
    for (const auto& [key, control] : controls) {
        if (!control) continue;
        control->setGeometry(ReadSkinRect(layoutName, QString::fromLatin1(key)));
        control->update();
    }
}
