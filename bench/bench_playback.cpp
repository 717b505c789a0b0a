// Opening the remote playback: the facade built, its window run modally until it is shown, then
// ended; against a plain full-screen QDialog run the same way in the same process.
#include "platform/ProgramDir.h"
#include "playback/CQuayletDIALOG.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <benchmark/benchmark.h>

namespace {

// Ends the modal window as soon as it is on the screen.
void EndWhenShown() {
    QTimer::singleShot(0, [] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
        } else {
            EndWhenShown();
        }
    });
}

void BM_PlaybackFacadeOpen(benchmark::State& state) {
    for (auto _ : state) {
        CQuayletDIALOG playback;
        playback.InitQuaylet(1033, nullptr, nullptr, nullptr, nullptr, 5000);
        EndWhenShown();
        benchmark::DoNotOptimize(playback.PopupQuaylet());
    }
}
BENCHMARK(BM_PlaybackFacadeOpen)->Unit(benchmark::kMillisecond);

void BM_PlainFullScreenDialog(benchmark::State& state) {
    for (auto _ : state) {
        QDialog dialog;
        dialog.resize(QGuiApplication::primaryScreen()->size());
        dialog.setWindowState(Qt::WindowMaximized);
        EndWhenShown();
        benchmark::DoNotOptimize(dialog.exec());
    }
}
BENCHMARK(BM_PlainFullScreenDialog)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The program folder (skin, settings) is the build folder above bench/.
    if (qgetenv("VANTREL_HOME").isEmpty()) SetProgramDirOverride(QCoreApplication::applicationDirPath() + "/../");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
