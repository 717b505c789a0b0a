#pragma once
// Printing a captured picture: the print dialog (a seam, so tests answer it with a printer that
// writes a PDF file), then the picture at (100, 100) of the full page, scaled by the printer's
// dots per inch over the screen's, each factor truncated to a whole number.
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

struct PrinterChoice {
    bool accepted = false;              // false: the operator cancelled
    std::unique_ptr<QPrinter> printer;  // null or invalid: no printer to print on
};
using PrinterChooser = std::function<PrinterChoice(QWidget* parent)>;

// Replaces the print dialog for the whole process; an empty function restores it.
void SetPrinterChooser(PrinterChooser chooser);

// Where the picture lands on the page, in printer dots.
QRect PrintedPictureRect(QSize picture, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY);

// The print command of a viewer: nothing when cancelled; message 10870 (caption 10969) without a
// printer; nothing for a missing path or a file no image reader takes. True when a page went out.
bool PrintPictureFile(const QString& path, QWidget* screenWidget);
