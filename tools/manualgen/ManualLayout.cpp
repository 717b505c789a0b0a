/*
 * Turns a marked-up text file into a list of blocks and paints that list onto pages the caller
 * supplies one at a time. ReadManual goes through the lines and gathers running text until a blank
 * line or a marker ends the paragraph. LayOutManual feeds the blocks in order to a PagePainter,
 * which holds the current painter, the page number and the height reached so far. A block is
 * measured, given room, painted, and the position moved down past it. The title page has to come
 * first, because there is no painter before a page has begun.
 */
#include "ManualLayout.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

namespace {

const QColor kInk(0x20, 0x24, 0x2A);
const QColor kAccent(0x0B, 0x5C, 0x9E);
const QString kFamily = QStringLiteral("Sans Serif");

// A point is 1/72 inch: 10 points at 150 dpi give 1500 / 72 = 20 pixels, rounded down. Setting
// pixels rather than points lets QFontMetrics, which is not told the device, measure what the
// painter will draw.
QFont Font(int points, bool bold, int dpi) {
    QFont font(kFamily);
    font.setPixelSize(points * dpi / 72);
    font.setBold(bold);
    return font;
}

// Text of blanks alone makes no block. The buffer is emptied either way, so the next paragraph
// starts afresh.
void AppendParagraph(ManualDocument* document, QString* pending) {
    if (!pending->trimmed().isEmpty()) document->blocks.push_back({ManualBlock::Paragraph, pending->trimmed(), {}});
    pending->clear();
}

// Paints blocks down the pages: a chapter starts a page; a block that does not fit the rest of
// a page goes to the next one.
class PagePainter {
public:
    // The margin is three quarters of an inch, 112 pixels at 150 dpi. No page is begun here.
    PagePainter(const ManualPageSetup& page, const std::function<QPainter*(int)>& beginPage)
        : m_page(page), m_beginPage(beginPage), m_margin(page.dpi * 3 / 4) {}

    int Pages() const { return m_pageNumber; }

    void TitlePage(const ManualDocument& document) {
        // The title page shows no number but is counted, so the first chapter opens on page 2.
        NewPage(false);
        m_painter->setPen(kAccent);
        m_painter->setFont(Font(30, true, m_page.dpi));
        // The title gets the sixth of the page that starts a third of the way down, the subtitle
        // the sixth below. On a page 1754 high these start at 584 and 876.
        const QRect area(m_margin, m_page.height / 3, Width(), m_page.height / 6);
        m_painter->drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, document.title);
        m_painter->setPen(kInk);
        m_painter->setFont(Font(18, false, m_page.dpi));
        m_painter->drawText(area.translated(0, area.height()), Qt::AlignHCenter | Qt::AlignTop, document.subtitle);
    }

    void Block(const ManualBlock& block) {
        switch (block.kind) {
        case ManualBlock::Chapter:
            NewPage(true);
            Text(block.text, Font(20, true, m_page.dpi), kAccent, 0, m_page.dpi / 4);
            // Text has already moved m_y past the gap below the heading, so the rule is placed
            // back up inside it: at 150 dpi the gap is 37 pixels and the rule lies 18 above its
            // end.
            m_painter->fillRect(QRect(m_margin, m_y - m_page.dpi / 8, Width(), 2), kAccent);
            break;
        case ManualBlock::Section: Text(block.text, Font(13, true, m_page.dpi), kAccent, m_page.dpi / 6, m_page.dpi / 12); break;
        case ManualBlock::Paragraph: Text(block.text, Font(10, false, m_page.dpi), kInk, 0, m_page.dpi / 8); break;
        case ManualBlock::ListItem: Bullet(block.text); break;
        case ManualBlock::Picture: Picture(block); break;
        }
    }

private:
    int Width() const { return m_page.width - 2 * m_margin; }
    int Bottom() const { return m_page.height - m_margin; }

    void NewPage(bool numbered) {
        // The caller may hand over a different painter for each page, so pen and font must be set
        // again after this call and never carried over.
        m_painter = m_beginPage(++m_pageNumber);
        m_y = m_margin;
        if (!numbered) return;
        m_painter->setPen(kInk);
        m_painter->setFont(Font(8, false, m_page.dpi));
        // Drawn in the bottom margin, below Bottom(), where blocks that fit their page do not
        // reach.
        m_painter->drawText(QRect(m_margin, Bottom() + m_page.dpi / 8, Width(), m_page.dpi / 4), Qt::AlignHCenter,
                            QString::number(m_pageNumber));
    }

    // Starts a new page unless the height fits below the current position.
    void Room(int height) {
        // A block ending exactly at Bottom() still fits. With Bottom() at 1642 and m_y at 1600, a
        // height of 42 stays and 43 starts a page.
        if (m_y + height > Bottom()) NewPage(true);
    }

    void Text(const QString& text, const QFont& font, const QColor& colour, int above, int below, int indent = 0) {
        const QRect box(m_margin + indent, 0, Width() - indent, m_page.height);
        // Measured with the same font, width and wrap flag as the drawing below; if they differed,
        // lines would break elsewhere and the height would be wrong.
        const int height = QFontMetrics(font).boundingRect(box, Qt::TextWordWrap, text).height();
        // Added before Room, so the gap counts towards the fit but vanishes when a new page resets
        // m_y to the margin.
        m_y += above;
        Room(height);
        m_painter->setFont(font);
        m_painter->setPen(colour);
        m_painter->drawText(QRect(box.left(), m_y, box.width(), height), Qt::AlignLeft | Qt::TextWordWrap, text);
        m_y += height + below;
    }

    void Bullet(const QString& text) {
        const QFont font = Font(10, false, m_page.dpi);
        const int indent = m_page.dpi / 4;
        const QRect box(m_margin + indent, 0, Width() - indent, m_page.height);
        // Room is made before the mark is drawn, so mark and text share a page. Text then measures
        // the same height with no gap above and finds that it fits.
        Room(QFontMetrics(font).boundingRect(box, Qt::TextWordWrap, text).height());
        m_painter->setFont(font);
        m_painter->setPen(kAccent);
        // Drawing at a point sets the baseline, not the top, hence the ascent.
        m_painter->drawText(QPoint(m_margin + indent / 3, m_y + QFontMetrics(font).ascent()), QStringLiteral("\u2022"));
        Text(text, font, kInk, 0, m_page.dpi / 16, indent);
    }

    void Picture(const ManualBlock& block) {
        // At most the text width and half a page high, never enlarged.
        QSize size = block.picture.size();
        // With a text width of 1016 and a page height of 1754, a 2000 x 1000 picture is fitted
        // into 1016 x 877 and becomes 1016 x 508; one of 300 x 200 is its own bound and stays.
        size.scale(QSize(qMin(size.width(), Width()), qMin(size.height(), m_page.height / 2)), Qt::KeepAspectRatio);
        const QFont captionFont = Font(9, false, m_page.dpi);
        const int caption = QFontMetrics(captionFont).height();
        m_y += m_page.dpi / 12;
        // Asks for picture, caption and gaps together, so a caption is not parted from its
        // picture.
        Room(size.height() + caption + m_page.dpi / 8);
        const QRect target(m_margin + (Width() - size.width()) / 2, m_y, size.width(), size.height());
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform);
        m_painter->drawImage(target, block.picture);
        m_painter->setPen(QColor(0xB0, 0xB4, 0xBA));
        // A one-pixel outline reaches one pixel beyond the rectangle's size, so the rectangle is
        // shrunk to keep the frame on the picture.
        m_painter->drawRect(target.adjusted(0, 0, -1, -1));
        m_y += size.height() + m_page.dpi / 16;
        m_painter->setFont(captionFont);
        m_painter->setPen(kInk);
        m_painter->drawText(QRect(m_margin, m_y, Width(), caption), Qt::AlignHCenter, block.text);
        m_y += caption + m_page.dpi / 6;
    }

    ManualPageSetup m_page;
    // A reference, not a copy: the callable must outlive this object.
    const std::function<QPainter*(int)>& m_beginPage;
    int m_margin;
    QPainter* m_painter = nullptr;
    int m_pageNumber = 0;
    int m_y = 0;
};

}  // namespace

// Blocks are appended as they are read, so after a failure the document holds those before the bad
// line.
bool ReadManual(const QString& path, ManualDocument* document, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    const QString images = QFileInfo(path).absolutePath() + QStringLiteral("/images/");
    // The picture must be the whole line: "![Main window](main.png)" gives the caption in group 1
    // and the file name in group 2.
    static const QRegularExpression picture(QStringLiteral("^!\\[(.*)\\]\\((.+)\\)$"));
    int titleLines = 0;
    QString pending;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('%'))) {
            const QString text = line.mid(1).trimmed();
            // The first "%" line is the title, the second the subtitle; later ones are counted and
            // dropped.
            if (titleLines == 0) document->title = text;
            if (titleLines == 1) document->subtitle = text;
            ++titleLines;
            continue;
        }
        const QRegularExpressionMatch match = picture.match(line);
        // The paragraph gathered so far is stored before the line that ends it, which keeps the
        // blocks in reading order.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QStringLiteral("- ")) ||
            match.hasMatch())
            AppendParagraph(document, &pending);
        if (line.isEmpty()) continue;
        if (line.startsWith(QStringLiteral("## "))) {
            document->blocks.push_back({ManualBlock::Section, line.mid(3), {}});
        } else if (line.startsWith(QStringLiteral("# "))) {
            document->blocks.push_back({ManualBlock::Chapter, line.mid(2), {}});
        } else if (line.startsWith(QStringLiteral("- "))) {
            document->blocks.push_back({ManualBlock::ListItem, line.mid(2), {}});
        } else if (match.hasMatch()) {
            QImage image(images + match.captured(2));
            if (image.isNull()) {
                *error = images + match.captured(2) + QStringLiteral(": not a readable picture");
                return false;
            }
            document->blocks.push_back({ManualBlock::Picture, match.captured(1), image});
        } else {
            // Consecutive lines join with one space, so line breaks in the source do not show in
            // the layout.
            pending += (pending.isEmpty() ? QString() : QStringLiteral(" ")) + line;
        }
    }
    // The last paragraph may end with the file instead of a blank line.
    AppendParagraph(document, &pending);
    return true;
}

// Returns the number of pages begun, the title page included.
int LayOutManual(const ManualDocument& document, const ManualPageSetup& page,
                 const std::function<QPainter*(int pageNumber)>& beginPage) {
    PagePainter painter(page, beginPage);
    painter.TitlePage(document);
    for (const ManualBlock& block : document.blocks) painter.Block(block);
    return painter.Pages();
}
