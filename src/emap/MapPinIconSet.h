#pragma once
// The pin icon set, "MapPinCfg.xml" in the skin's MapPin folder: how many icons there are,
// which one and which text colour new pins get, and the icon files (index = IcoIndex). Each
// icon is a strip of three frames: normal look, alarm look, unused.
#include <QtCore/QString>
#include <QtCore/QStringList>

struct MapPinIconSet {
    int count = 0;           // the file's count; the icon files may be fewer
    int defaultIndex = 0;    // 0-based (defaultSel - 1)
    QString defaultColor;    // colour text of new pins
    QStringList files;       // file names beside the XML file

    // The full path of an icon; empty for an index outside the set.
    QString IconPath(int index) const;
};

// The folder of the icon set: the skin folder's "MapPin/".
QString MapPinFolder();

// Reads the set from the file. A missing or malformed file, or a missing element or attribute,
// ends the reading silently: what was read so far stays (no file, no icons). At most `count`
// and at most as many icons as there are Pin elements are read.
MapPinIconSet LoadMapPinIconSet(const QString& xmlPath);
