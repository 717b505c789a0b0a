// skingen <skin folder>: draws every image of the skin table into the folder.
#include "SkinPainter.h"
#include "SkinTable.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Must be set before the application object exists, as Qt picks its platform there; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen <skin folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    int failures = 0;
    for (const SkinImage& image : SkinImages()) {
        const QString path = root.filePath(QString::fromLatin1(image.name));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // A failed image is reported and counted but does not stop the rest; any failure makes the
        // exit code 1.
        if (!PaintSkinImage(image).save(path)) {
            std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
