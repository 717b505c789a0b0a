// Shared main of every test program. Tests that open windows run on the real X desktop CTest hands
// them (scripts/test starts one Xvfb with a window manager per parallel test process); the others,
// and any test started where no display is given, run on the offscreen platform.
#include "platform/WholeSanitizerReport.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

namespace {

// CTest names the desktop it allocated as "id:<display number>,slots:1" in
// CTEST_RESOURCE_GROUP_0_DESKTOP; empty when the run has no resource file.
QByteArray AllocatedDisplay() {
    if (qEnvironmentVariableIntValue("CTEST_RESOURCE_GROUP_COUNT") < 1) return {};
    const QByteArray allocation = qgetenv("CTEST_RESOURCE_GROUP_0_DESKTOP");
    for (const QByteArray& field : allocation.split(',')) {
        if (field.startsWith("id:")) return ":" + field.mid(3);
    }
    return {};
}

void ChoosePlatform() {
    const QByteArray display = AllocatedDisplay();
    if (!display.isEmpty()) {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        return;
    }
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
}

}  // namespace

int main(int argc, char** argv) {
    ChoosePlatform();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
