#pragma once
// One simulated NVR process with its record server in one form (pc or linux), its pictures from a
// raw H.264 file when one is given, and the switch of its faults.
#include "common/SimDeviceProcess.h"
#include "common/TempDir.h"
#include "qmavplayer/PlayerFixtures.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <gtest/gtest.h>

struct SimulatedNvr {
    explicit SimulatedNvr(const char* form, const QString& rawH264 = {}) {
        QString description = QStringLiteral("name=nvr1,kind=nvr,channels=4,recport=0,nvr=") + form;
        if (!rawH264.isEmpty()) description += QStringLiteral(",recsource=") + rawH264;
        const bool ok = process.start({description});
        EXPECT_TRUE(ok) << process.errorString().toStdString();
    }
    // For connections made afterwards.
    void setMode(const char* mode) {
        EXPECT_FALSE(process.get("nvr1", QStringLiteral("/sim/nvr?mode=") + mode).isEmpty());
    }
    unsigned short port() const { return process.recordPort("nvr1"); }
    QJsonArray logged(const char* what) const {
        return QJsonDocument::fromJson(process.get("nvr1", "/sim/nvr"))[what].toArray();
    }
    SimDeviceProcess process;
};

// Numbered pictures, one second of them, for the simulated NVR to send as its recordings.
inline const QString& RawPictures() {
    static TempDir dir;
    static const QString path = dir.path() + "/pictures.h264";
    static const bool written = fixtures::WriteRawH264(path, 25);
    EXPECT_TRUE(written);
    return path;
}
