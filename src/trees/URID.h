#pragma once
// A tree key split at its "_": "2_12_31" gives "2", "12" and "31". Parts that are absent stay
// empty; a key without "_" goes whole into the first part. The kind is the caller's.
#include <QtCore/QString>

struct URID {
    QString first;   // before the first "_"
    QString second;  // between the first and second "_"
    QString third;   // after the second "_"
    QString key;     // the whole key
    int kind = 0;

    URID() = default;
    URID(const QString& treeKey, int kindOfKey);
};
