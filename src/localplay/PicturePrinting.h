#pragma once
// Printing a captured picture: the print dialog (a seam, so tests answer it with a printer that
// writes a PDF file), then the picture at the top left of the printable area, as large as it is
// on the screen, or smaller with its proportions kept when that would not fit on the page.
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

// Where the picture lands on the page, in printer dots: its screen size carried to paper (printer
// dots per inch over the screen's, on each axis), shrunk by one factor for both axes to fit the
// printable area when it is larger, at the area's top left corner. Empty for an empty picture or
// area.
QRect PrintedPictureRect(QSize picture, QSize printerDpi, QSize screenDpi, const QRect& printable);

// The print command of a viewer: nothing when cancelled; message 10870 (caption 10969) without a
// printer; an error naming the file and why when it is gone, no image reader takes it, or the
// printer does not take the page. True when a page went out.
bool PrintPictureFile(const QString& path, QWidget* screenWidget);
