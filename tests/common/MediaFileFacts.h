#pragma once
// What FFmpeg itself reads back from a file the program wrote (a recording or a snapshot):
// tests check evidence with the same library an operator's player would use.
#include <QtCore/QString>

struct MediaFileFacts {
    bool opened = false;
    int videoPackets = 0;
    int width = 0;         // of the first video stream
    double seconds = -1;   // the container's duration, -1 when it gives none
    long long lastVideoDts = -1;  // of the last video packet read in file order
};

MediaFileFacts ReadMediaFile(const QString& path);

// Video packets FFmpeg reads from the file; -1 when it cannot open it.
int VideoPacketsIn(const QString& path);

// What the command-line tools an operator would reach for say about a file: the error lines of
// a full decode (`ffmpeg -v error -i f -f null -`, empty for a sound file), and the container
// duration ffprobe reports (-1 when it gives none).
QString FfmpegDecodeErrors(const QString& path);
double FfprobeSeconds(const QString& path);
