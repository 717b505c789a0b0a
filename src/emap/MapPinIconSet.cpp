/*
 * Loads the pin icon list and its defaults from an XML file and turns an icon index into a path in
 * the skin's pin folder. Loading stops at the first missing piece and returns what it has so far,
 * so callers can get a partly filled set.
 */
#include "emap/MapPinIconSet.h"

#include "Style/SkinPaths.h"
#include "foundation/DbAccess.h"
#include "foundation/global.h"

#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>

QString MapPinFolder() { return GetSkinDir() + QStringLiteral("MapPin/"); }

QString MapPinIconSet::IconPath(int index) const {
    // Also covers a default index the file puts out of range, and a list shorter than count.
    if (index < 0 || index >= files.size()) return QString();
    // Only a name inside the folder: the file could name any path.
    const QString name = QFileInfo(files[index]).fileName();
    return name.isEmpty() ? QString() : MapPinFolder() + name;
}

MapPinIconSet LoadMapPinIconSet(const QString& xmlPath) {
    MapPinIconSet set;
    QDomDocument document;
    try {
        LoadXmlDom(document, xmlPath.toStdString(), 1);
    } catch (const XmlDomError&) {
        return set;
    }
    const QDomElement root = document.elementsByTagName(QStringLiteral("MapPin")).item(0).toElement();
    if (root.isNull() || !root.hasAttribute(QStringLiteral("count"))) return set;
    set.count = std::max(0, LeadingInt(root.attribute(QStringLiteral("count"))));
    if (!root.hasAttribute(QStringLiteral("defaultSel"))) return set;
    // The file counts from 1 and the list from 0: "3" selects index 2.
    set.defaultIndex = LeadingInt(root.attribute(QStringLiteral("defaultSel"))) - 1;
    if (!root.hasAttribute(QStringLiteral("defaultColor"))) return set;
    set.defaultColor = root.attribute(QStringLiteral("defaultColor"));
    const QDomNodeList pins = document.elementsByTagName(QStringLiteral("Pin"));
    for (int i = 0; i < set.count && i < pins.size(); ++i) {
        const QDomElement pin = pins.item(i).toElement();
        // Stopping here rather than skipping keeps each stored index equal to the pin's position
        // in the file.
        if (!pin.hasAttribute(QStringLiteral("name"))) break;
        set.files << pin.attribute(QStringLiteral("name"));
    }
    return set;
}
