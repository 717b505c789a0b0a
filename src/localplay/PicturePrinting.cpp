#include "localplay/PicturePrinting.h"

#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/Trace.h"

#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QWidget>

namespace {

constexpr QPoint kPageOrigin(100, 100);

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

QRect PrintedPictureRect(QSize picture, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY) {
    const int factorX = screenDpiX > 0 ? printerDpiX / screenDpiX : 0;
    const int factorY = screenDpiY > 0 ? printerDpiY / screenDpiY : 0;
    return QRect(kPageOrigin, QSize(factorX * picture.width(), factorY * picture.height()));
}

// ui-text-ids: 10870, 10969
bool PrintPictureFile(const QString& path, QWidget* screenWidget) {
    PrinterChoice choice = Chooser() ? Chooser()(screenWidget) : RunPrintDialog(screenWidget);
    if (!choice.accepted) return false;
    if (!choice.printer || !choice.printer->isValid()) {
        MyMessageBox(GetLangText(10870), GetLangText(10969), MB_OK, nullptr).DoModal();
        return false;
    }
    if (path.isEmpty()) return false;
    // Any picture an image reader takes (captures are JPEG), within the reader's memory limit.
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        VTRACE("print: %s cannot be read", qPrintable(path));
        return false;
    }
    QPrinter& printer = *choice.printer;
    printer.setDocName(QStringLiteral("Print Bmp"));
    printer.setFullPage(true);
    const int screenX = screenWidget ? screenWidget->logicalDpiX() : 96;
    const int screenY = screenWidget ? screenWidget->logicalDpiY() : 96;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    painter.drawImage(PrintedPictureRect(picture.size(), printer.logicalDpiX(), printer.logicalDpiY(), screenX, screenY),
                      picture);
    return painter.end();
}
