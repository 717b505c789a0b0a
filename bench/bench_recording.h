#pragma once
// A 1280x720 recording at 25 pictures a second with A-law sound, written once per run through the
// recorder's AVI writer (the player tests' fixture); VANTREL_BENCH_SECONDS sets its length.
#include "bench_live_support.h"
#include "qmavplayer/PlayerFixtures.h"

#include <QtCore/QTemporaryDir>

namespace bench {

struct Recording720 {
    QTemporaryDir dir;
    QString path;
    int seconds = 0;
    Recording720(const QString& fileName, int defaultSeconds) {
        seconds = EnvInt("VANTREL_BENCH_SECONDS", defaultSeconds);
        path = dir.filePath(fileName);
        fixtures::Recording recording;
        recording.width = 1280;
        recording.height = 720;
        recording.pictures = seconds * fixtures::kFps;
        fixtures::WriteAvi(path, recording);
    }
};

}  // namespace bench
