#include "localplay/PicturePrinting.h"

#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/Trace.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QWidget>
#include <algorithm>

namespace {

PrinterChooser& Chooser() {
    static PrinterChooser chooser;
    return chooser;
}

PrinterChoice RunPrintDialog(QWidget* parent) {
    PrinterChoice choice;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), parent);
    choice.accepted = dialog.exec() == QDialog::Accepted;
    choice.printer = std::move(printer);
    return choice;
}

}  // namespace

void SetPrinterChooser(PrinterChooser chooser) { Chooser() = std::move(chooser); }

QRect PrintedPictureRect(QSize picture, QSize printerDpi, QSize screenDpi, const QRect& printable) {
    if (picture.isEmpty() || printable.isEmpty()) return QRect();
    // Dots a screen pixel takes on paper, on each axis; an unknown resolution counts as equal.
    const auto dotsPerPixel = [](int printer, int screen) { return printer > 0 && screen > 0 ? double(printer) / screen : 1.0; };
    const double width = picture.width() * dotsPerPixel(printerDpi.width(), screenDpi.width());
    const double height = picture.height() * dotsPerPixel(printerDpi.height(), screenDpi.height());
    // One factor for both axes keeps the proportions; the picture only ever shrinks to fit.
    const double fit = std::min({1.0, printable.width() / width, printable.height() / height});
    const auto dots = [fit](double length) { return std::max(1, int(length * fit + 1e-6)); };
    const QSize size(dots(width), dots(height));
    return QRect(printable.topLeft(), size);
}

namespace {

// ui-text-ids: 10122
void TellNotPrinted(int textId, const QString& path) {
    VTRACE("print: %s not printed (%d)", qPrintable(path), textId);
    MyMessageBox(GetLangText(textId).arg(QDir::toNativeSeparators(path)), GetLangText(10122), MB_OK, nullptr).DoModal();
}

}  // namespace

// ui-text-ids: 10870, 10969, 12462, 12463, 12464
bool PrintPictureFile(const QString& path, QWidget* screenWidget) {
    PrinterChoice choice = Chooser() ? Chooser()(screenWidget) : RunPrintDialog(screenWidget);
    if (!choice.accepted) return false;
    if (!choice.printer || !choice.printer->isValid()) {
        MyMessageBox(GetLangText(10870), GetLangText(10969), MB_OK, nullptr).DoModal();
        return false;
    }
    if (path.isEmpty()) return false;
    // The file may have gone since the viewer showed it (deleted, its folder moved away).
    if (!QFileInfo::exists(path)) {
        TellNotPrinted(12462, path);
        return false;
    }
    // Any picture an image reader takes (captures are JPEG), within the reader's memory limit.
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        TellNotPrinted(12463, path);
        return false;
    }
    QPrinter& printer = *choice.printer;
    printer.setDocName(QStringLiteral("Print Bmp"));
    printer.setFullPage(true);
    const QSize screenDpi = screenWidget ? QSize(screenWidget->logicalDpiX(), screenWidget->logicalDpiY()) : QSize(96, 96);
    const QSize printerDpi(printer.logicalDpiX(), printer.logicalDpiY());
    // In full-page mode the painter starts at the paper's corner; the printable area is what
    // lies inside the printer's margins.
    QPageLayout withMargins = printer.pageLayout();
    withMargins.setMode(QPageLayout::StandardMode);
    const QRect printable = withMargins.paintRectPixels(printer.resolution());
    QPainter painter;
    const bool printed = painter.begin(&printer) &&
                         (painter.drawImage(PrintedPictureRect(picture.size(), printerDpi, screenDpi, printable), picture),
                          painter.end());
    if (!printed) TellNotPrinted(12464, path);
    return printed;
}
