#pragma once
// The user manual's text, read from a small plain-text form, and its layout on A4 pages. The
// same page painting serves the PDF and page previews, so what is looked at is what is printed.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <functional>
#include <vector>

class QPainter;

struct ManualBlock {
    enum Kind { Chapter, Section, Paragraph, ListItem, Picture } kind;
    QString text;   // heading, paragraph or caption
    QImage picture; // for Picture
};

struct ManualDocument {
    QString title;
    QString subtitle;
    std::vector<ManualBlock> blocks;
};

// Parses the text form; pictures are read from the "images" folder beside the text file.
// False with the reason when the file or a picture named in it cannot be read.
bool ReadManual(const QString& path, ManualDocument* document, QString* error);

// The pages' content area in device pixels and the paint of the whole document. paintPage
// is called for every page with its number from 1; it returns the painter to draw on (a new
// page of the device each time).
struct ManualPageSetup {
    int width = 0;   // the page in device pixels
    int height = 0;
    int dpi = 96;
};
int LayOutManual(const ManualDocument& document, const ManualPageSetup& page,
                 const std::function<QPainter*(int pageNumber)>& beginPage);
