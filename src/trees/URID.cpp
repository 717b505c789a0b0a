/*
 * Splits a tree key at its first two "_" only, so further ones stay inside the last part:
 * "1_2_3_4" gives "1", "2" and "3_4".
 */
#include "trees/URID.h"

URID::URID(const QString& treeKey, int kindOfKey) : key(treeKey), kind(kindOfKey) {
    const qsizetype firstBreak = treeKey.indexOf(u'_');
    if (firstBreak < 0) {
        first = treeKey;
        return;
    }
    first = treeKey.left(firstBreak);
    const qsizetype secondBreak = treeKey.indexOf(u'_', firstBreak + 1);
    if (secondBreak < 0) {
        second = treeKey.mid(firstBreak + 1);
        return;
    }
    second = treeKey.mid(firstBreak + 1, secondBreak - firstBreak - 1);
    third = treeKey.mid(secondBreak + 1);
}
