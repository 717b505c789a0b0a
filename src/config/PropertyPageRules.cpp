/*
 * Reduces typed port texts to yes or no, and stored numbers to list positions, without touching
 * widgets or rows.
 */
#include "config/PropertyPageRules.h"

#include "devices/DeviceKinds.h"
#include "platform/ProgramDir.h"

bool IsDevicePortText(const QString& text) {
    bool isNumber = false;
    const int port = text.trimmed().toInt(&isNumber);
    // toInt clears isNumber for an empty, non-decimal or overflowing text, so these are refused
    // before the range counts.
    return isNumber && port >= 0 && port <= 65535;
}

bool IsPortTextInRange(const QString& text) {
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // "65536" stops here at its last digit: 6553 * 10 + 6.
        if (value > 65535) return false;  // stop before the number can overflow
    }
    // "-0" passes, "-1" doesn't; text after the digits is ignored.
    return !negative || value == 0;
}

int RingTimeItem(int seconds) {
    for (int i = 0; i < kRingTimeCount; ++i)
        if (kRingTimes[i] == seconds) return i;
    return -1;
}

int DeviceTypeItem(int nType, int devModel) {
    switch (nType) {
    case DEV_DVS: return 0;
    case DEV_IPC: return devModel == MODEL_LORVANE ? 3 : 1;
    case DEV_QMNVR: return 2;
    default: return -1;
    }
}

QString DefaultOfflineSoundFile() { return GetProgramDir() + QStringLiteral("Sound/alarm2.wav"); }

