/*
 * Builds skin paths by plain joining, so GetProgramDir() must end with a separator.
 */
#include "SkinPaths.h"

#include "platform/ProgramDir.h"

QString GetSkinDir() { return GetProgramDir() + QStringLiteral("Skin/"); }

QString SkinFile(const QString& relativeName) {
    QString name = relativeName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return GetSkinDir() + name;
}
