#pragma once
// What FFmpeg itself reads back from a file the program wrote (a recording or a snapshot):
// tests check evidence with the same library an operator's player would use.
#include <QtCore/QString>

struct MediaFileFacts {
    bool opened = false;
    int videoPackets = 0;
    int width = 0;         // of the first video stream
    double seconds = -1;   // the container's duration, -1 when it gives none
};

MediaFileFacts ReadMediaFile(const QString& path);

// Video packets FFmpeg reads from the file; -1 when it cannot open it.
int VideoPacketsIn(const QString& path);
