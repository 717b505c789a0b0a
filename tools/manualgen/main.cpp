// Writes the user manual as a PDF: manualgen <manual.txt> <out.pdf> [<folder for page previews>]
// The PDF is written beside and renamed into place, so a failed run leaves no half manual.
#include "ManualLayout.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <cstdio>
#include <memory>

namespace {

constexpr int kDpi = 150;

bool WritePdf(const ManualDocument& document, const QString& out) {
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly)) return false;
    {
        // The inner scope ends the painter and then the writer, which completes the PDF in the
        // file, before commit puts it in place.
        QPdfWriter writer(&file);
        writer.setTitle(document.title + QStringLiteral(" - ") + document.subtitle);
        writer.setCreator(QStringLiteral("Vantrel"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the writer's width and height cover the whole sheet; the layout adds its
        // own.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Must precede the page setup, since width() and height() are given in units of this
        // resolution.
        writer.setResolution(kDpi);
        QPainter painter(&writer);
        const ManualPageSetup page{writer.width(), writer.height(), kDpi};
        LayOutManual(document, page, [&](int number) {
            // Page 1 already exists once the painter has started on the writer, so newPage is
            // called from the second page on.
            if (number > 1) writer.newPage();
            return &painter;
        });
    }
    return file.commit();
}

// One PNG per page, painted by the same layout as the PDF, for a look by eye.
bool WritePreviews(const ManualDocument& document, const QString& folder) {
    QDir().mkpath(folder);
    const ManualPageSetup page{1240, 1754, kDpi};  // A4 at 150 dpi
    std::unique_ptr<QImage> image;
    // Declared after the image, so it is destroyed first; a painter must not outlive what it
    // paints on.
    std::unique_ptr<QPainter> painter;
    bool ok = true;
    auto flush = [&](int number) {
        if (!image) return;
        // Painting has to end before the image is saved.
        painter.reset();
        // The save stands before "&& ok", so later pages are still written after one fails and the
        // failure is kept. Page 2 becomes page-02.png.
        ok = image->save(folder + QStringLiteral("/page-%1.png").arg(number, 2, 10, QLatin1Char('0'))) && ok;
    };
    int current = 0;
    const int pages = LayOutManual(document, page, [&](int number) {
        // A request for a page means the previous one is finished; at the first request there is
        // no image and nothing is saved.
        flush(current);
        current = number;
        image = std::make_unique<QImage>(page.width, page.height, QImage::Format_RGB32);
        image->fill(Qt::white);
        painter = std::make_unique<QPainter>(image.get());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        return painter.get();
    });
    // No further request follows the last page, so it is saved here.
    flush(pages);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts and painting need the application object, even though no window is shown.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: manualgen <manual.txt> <out.pdf> [<preview folder>]\n");
        return 2;
    }
    ManualDocument document;
    QString error;
    if (!ReadManual(QString::fromLocal8Bit(argv[1]), &document, &error)) {
        std::fprintf(stderr, "manualgen: %s\n", qPrintable(error));
        return 1;
    }
    if (!WritePdf(document, QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "manualgen: cannot write %s\n", argv[2]);
        return 1;
    }
    // Runs after the PDF is in place, so failed previews give exit code 1 but leave the PDF.
    if (argc > 3 && !WritePreviews(document, QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "manualgen: cannot write the page previews\n");
        return 1;
    }
    return 0;
}
