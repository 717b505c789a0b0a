#pragma once
// The clock the simulated device draws into its pictures, read back from every picture of a
// record file: when the first and the last picture of the file were taken, in the device's own
// media time, whatever the file's timestamps claim.
#include <QtCore/QString>

struct FileFrameClocks {
    bool opened = false;
    int pictures = 0;      // decoded pictures
    int readable = 0;      // pictures whose clock could be read
    int firstSecond = -1;  // the clock of the first readable picture, whole seconds
    int lastSecond = -1;   // of the last readable picture
};

FileFrameClocks ReadFrameClocks(const QString& path);
