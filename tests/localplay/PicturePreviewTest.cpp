// The captured-picture viewer: its drawing rules as a table, the tool bar's commands, a double
// click that closes it, pictures it cannot read, and printing to a PDF file.
#include "common/TempDir.h"
#include "common/WaitFor.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "localplay/CPreShowView.h"
#include "localplay/CPreview.h"
#include "localplay/PicturePrinting.h"
#include "localplay/PreviewGeometry.h"
#include "platform/ProgramDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

namespace {

// Closed viewers free themselves through deleteLater, which a test's own waiting does not run.
bool FreedInTime(const QPointer<CPreview>& viewer) {
    // A null receiver hands out the pending deferred deletes of every object, so each poll gives a
    // closed viewer the chance to die. The QPointer turns null at the moment its object is
    // destroyed, which is the only sign waited for.
    return WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return viewer.isNull();
    });
}

// One solid red fills the picture so that the print test can find it on a rendered page by colour
// alone. A failed save is reported here, and the path is returned all the same.
QString WritePicture(const TempDir& dir, const QString& name, QSize size, const char* format) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = dir.file(name);
    EXPECT_TRUE(picture.save(path, format));
    return path;
}

}  // namespace

TEST(PreviewGeometry, DrawingRulesAsATable) {
    const struct {
        const char* what;
        QSize client, picture;
        bool fit;
        // Steps from zero up multiply the size by zoom + 1, steps below zero divide it by 1 -
        // zoom: step 1 draws 300 x 100 as 600 x 200, step -50 draws 510 as 510 / 51 = 10 and 40 as
        // nothing. Fit ignores the step, as the row with 7 shows.
        int zoom;
        // Each axis is placed by itself: centred where the picture is smaller than the client
        // area, at 0 where it is larger. An 800 x 100 picture in 500 x 400 gets x = 0 and y = (400
        // - 100) / 2 = 150.
        QRect drawn;
        // The range to scroll over: the drawn size less 2 on each side at real size and above (800
        // gives 798), the drawn size itself when reduced, and nothing in fit mode or without a
        // picture.
        QSize extent;
    } cases[] = {
        {"smaller: centred at real size", {500, 400}, {100, 50}, false, 0, {200, 175, 100, 50}, {98, 48}},
        {"larger: at the origin", {500, 400}, {800, 600}, false, 0, {0, 0, 800, 600}, {798, 598}},
        {"wide but short: centred down", {500, 400}, {800, 100}, false, 0, {0, 150, 800, 100}, {798, 98}},
        {"twice: overflows, origin", {500, 400}, {300, 100}, false, 1, {0, 100, 600, 200}, {598, 198}},
        {"51 times", {500, 400}, {10, 10}, false, 50, {0, 0, 510, 510}, {508, 508}},
        {"half, centred", {500, 400}, {400, 300}, false, -1, {150, 125, 200, 150}, {200, 150}},
        {"1/51", {500, 400}, {510, 510}, false, -50, {245, 195, 10, 10}, {10, 10}},
        {"reduced to nothing", {500, 400}, {40, 40}, false, -50, {250, 200, 0, 0}, {0, 0}},
        {"fit", {500, 400}, {800, 100}, true, 7, {0, 0, 500, 400}, {0, 0}},
        {"no picture", {500, 400}, {0, 0}, false, 0, {250, 200, 0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PreviewPictureLayout layout = LayOutPreviewPicture(c.client, c.picture, c.fit, c.zoom);
        EXPECT_EQ(layout.drawn, c.drawn);
        EXPECT_EQ(layout.scrollExtent, c.extent);
    }
    // A huge picture at the largest step stays within int and scrolls over all of it.
    const PreviewPictureLayout huge = LayOutPreviewPicture({500, 400}, {10000, 10000}, false, 50);
    // The factor at step 50 is 51, hence 10000 * 51 = 510000 on each side.
    EXPECT_EQ(huge.drawn, QRect(0, 0, 510000, 510000));
}

// The viewer reaches message boxes, the printer dialog and the program directory through
// process-wide hooks. SetUp and TearDown pair them up so that no test leaves its own behind for
// the next.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory has to be set before the text table loads, since the texts are looked up
        // there.
        SetProgramDirOverride(QStringLiteral(VANTREL_BINARY_DIR "/"));  // the drawn skin and texts
        g_UiTextTable.Load();
        // Each box is answered at once with OK, so no test waits for an operator, and is kept as
        // "message|caption" for exact comparison.
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString& caption, unsigned) {
            boxes << message + QLatin1Char('|') + caption;
            return IDOK;
        });
    }
    void TearDown() override {
        // This answer function holds the fixture's this pointer, and printer choosers hold
        // references to a test's locals; both must be gone before anything else could call them.
        MyMessageBox::SetAnswerFunction({});
        SetPrinterChooser({});
        SetProgramDirOverride(QString());
    }
    TempDir dir;
    QStringList boxes;
};

TEST_F(PreviewTest, ToolBarZoomsFitsAndADoubleClickCloses) {
    const QString path = WritePicture(dir, "cap.jpg", {800, 600}, "JPG");
    // The viewer frees itself after closing, so the test only watches it through a QPointer and
    // never deletes it.
    QPointer<CPreview> viewer = CPreview::Popup(path);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->size(), QSize(532, 434));
    EXPECT_EQ(viewer->windowTitle(), path);
    CPreShowView* view = viewer->View();
    EXPECT_EQ(view->PictureSize(), QSize(800, 600));
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);  // larger than the window: it scrolls

    viewer->Action(CPreview::kZoomIn)->trigger();
    viewer->Action(CPreview::kZoomIn)->trigger();
    EXPECT_EQ(view->ZoomStep(), 2);
    // Fit is a toggle: while it is on, both zoom commands are disabled and nothing is left to
    // scroll, yet the zoom step is kept for when it goes off.
    viewer->Action(CPreview::kFit)->trigger();
    EXPECT_TRUE(view->IsFitMode());
    EXPECT_FALSE(viewer->Action(CPreview::kZoomIn)->isEnabled());
    EXPECT_FALSE(viewer->Action(CPreview::kZoomOut)->isEnabled());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    viewer->Action(CPreview::kFit)->trigger();
    EXPECT_EQ(view->ZoomStep(), 2);  // back to the step in force
    // From step 2, sixty steps down would reach -58; the step stops at -50. The 120 steps up that
    // follow would reach 70 and stop at 50.
    for (int i = 0; i < 60; ++i) viewer->Action(CPreview::kZoomOut)->trigger();
    EXPECT_EQ(view->ZoomStep(), -50);
    for (int i = 0; i < 120; ++i) viewer->Action(CPreview::kZoomIn)->trigger();
    EXPECT_EQ(view->ZoomStep(), 50);

    // For a look by eye: the viewer at real size.
    for (int i = 0; i < 50; ++i) viewer->Action(CPreview::kZoomOut)->trigger();
    // Saving an image does not create its folder. The fifty steps down from 50 have brought the
    // step back to 0, which is real size.
    QDir().mkpath(QStringLiteral(VANTREL_BINARY_DIR "/screenshots"));
    viewer->grab().save(QStringLiteral(VANTREL_BINARY_DIR "/screenshots/picture_viewer.png"));

    // Mouse events of a scroll area arrive at its viewport, so the clicks are sent there and not
    // to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton);  // swallowed
    EXPECT_TRUE(viewer);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton);
    EXPECT_TRUE(FreedInTime(viewer));  // closed and freed
}

TEST_F(PreviewTest, PicturesThatCannotBeShownOpenAnEmptyViewerAndTwentyLiveSideBySide) {
    QFile corrupt(dir.file("corrupt.jpg"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // The space after the last hex escape also ends it; a hex digit in its place would be taken
    // into the same character.
    corrupt.write("\xff\xd8\xff\xe0 not really a picture");
    corrupt.close();
    QFile empty(dir.file("empty.jpg"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // 10000 x 10000 declared in a small file: the reader's memory limit refuses it.
    const QString huge = dir.file("huge.bmp");
    {
        // A BMP file header of 14 bytes and an info header of 40, with no pixel data behind them.
        // At 24 bits a pixel the declared size would need about 300 MB.
        QByteArray header(54, '\0');
        // BMP numbers are stored low byte first: 10000 is 0x2710 and becomes 10 27 00 00.
        const auto put = [&header](int at, quint32 value, int bytes) {
            for (int i = 0; i < bytes; ++i) header[at + i] = char(value >> (8 * i));
        };
        header[0] = 'B';
        header[1] = 'M';
        put(2, 54, 4);
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, 10000, 4);
        put(22, 10000, 4);
        put(26, 1, 2);
        put(28, 24, 2);
        // The inner scope closes the file, and so flushes it, before a viewer opens it by path.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(header);
    }
    for (const QString& path : {corrupt.fileName(), empty.fileName(), huge}) {
        SCOPED_TRACE(path.toStdString());
        QPointer<CPreview> viewer = CPreview::Popup(path);
        ASSERT_TRUE(viewer);
        EXPECT_TRUE(viewer->View()->PictureSize().isEmpty());
        // Zooming to the largest step and then painting through grab runs the layout and drawing
        // with an empty picture size.
        for (int i = 0; i < 50; ++i) viewer->Action(CPreview::kZoomIn)->trigger();
        EXPECT_FALSE(viewer->grab().isNull());
        viewer->close();
    }
    // A file that is not there gives no viewer at all, unlike one that exists but cannot be read.
    EXPECT_EQ(CPreview::Popup(dir.file("missing.jpg")), nullptr);

    const QString path = WritePicture(dir, "cap.jpg", {320, 240}, "JPG");
    std::vector<QPointer<CPreview>> viewers;
    for (int i = 0; i < 20; ++i) viewers.emplace_back(CPreview::Popup(path));
    viewers[3]->close();
    EXPECT_TRUE(FreedInTime(viewers[3]));
    for (int i = 0; i < 20; ++i) {
        // The closed viewer is already freed, so its QPointer is null; the other nineteen must
        // still be open and visible.
        if (i == 3) continue;
        EXPECT_TRUE(viewers[size_t(i)] && viewers[size_t(i)]->isVisible()) << i;
    }
    for (auto& viewer : viewers)
        if (viewer) viewer->close();
}

// Where a picture lands on paper: its screen size carried to the printer, shrunk with its
// proportions kept when it would not fit the printable area, at that area's corner.
TEST(PrintedPicture, FitsThePrintableAreaKeepingItsProportions) {
    const QRect a4(100, 120, 4760, 6776);  // A4 at 600 dpi inside the printer's margins
    const struct {
        const char* what;
        // Size on paper is pixels * printer dpi / screen dpi, for each axis: 640 * 600 / 96 = 4000
        // and 480 * 600 / 96 = 3000. With a screen resolution of 0 the pixels are taken one to
        // one.
        QSize picture, printerDpi, screenDpi;
        // When shrinking, the tighter side decides and fractions are cut: 1920 x 1080 becomes
        // 12000 x 6750, and at width 4760 the height is 2677.5, so 2677. A side never falls below
        // 1 unless the picture or the area is empty.
        QRect printable, expected;
    } cases[] = {
        {"sub-stream picture: as large as on the screen", {640, 480}, {600, 600}, {96, 96}, a4, {100, 120, 4000, 3000}},
        {"main-stream picture: as wide as the area", {1920, 1080}, {600, 600}, {96, 96}, a4, {100, 120, 4760, 2677}},
        {"upright picture: as high as the area", {1080, 1920}, {600, 600}, {96, 96}, a4, {100, 120, 3811, 6776}},
        {"exactly the area", {4760, 6776}, {96, 96}, {96, 96}, a4, a4},
        {"unequal resolutions keep the paper proportions", {640, 480}, {300, 600}, {96, 120}, a4, {100, 120, 2000, 2400}},
        {"unknown screen resolution", {640, 480}, {600, 600}, {0, 0}, a4, {100, 120, 640, 480}},
        {"a one-pixel line still prints", {100000, 1}, {600, 600}, {96, 96}, a4, {100, 120, 4760, 1}},
        {"empty picture", {0, 0}, {600, 600}, {96, 96}, a4, {}},
        {"no printable area", {640, 480}, {600, 600}, {96, 96}, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintedPictureRect(c.picture, c.printerDpi, c.screenDpi, c.printable), c.expected) << c.what;
}

TEST_F(PreviewTest, AMainStreamCapturePrintsWholeOnThePage) {
    const QString pdf = dir.file("page.pdf");
    int asked = 0;
    // Stands in for the printer dialog and hands over a printer that writes a PDF. The choice owns
    // the printer, so a new one is made on each call.
    SetPrinterChooser([&](QWidget*) {
        ++asked;
        PrinterChoice choice;
        choice.accepted = true;
        choice.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        choice.printer->setOutputFormat(QPrinter::PdfFormat);
        choice.printer->setOutputFileName(pdf);
        choice.printer->setResolution(600);
        choice.printer->setPageSize(QPageSize(QPageSize::A4));
        choice.printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        return choice;
    });
    const QString path = WritePicture(dir, "cap.jpg", {1920, 1080}, "JPG");
    QPointer<CPreview> viewer = CPreview::Popup(path);
    ASSERT_TRUE(viewer);
    viewer->Action(CPreview::kPrint)->trigger();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    EXPECT_TRUE(boxes.isEmpty());

    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // The skip returns from the test, so the viewer is closed first. The checks above have run by
    // then and still count.
    if (renderer.isEmpty()) {
        viewer->close();
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the page is not rendered";
    }
    // The page rendered at 150 dpi: 1240 x 1754 pixels, the margins 59 pixels wide.
    ASSERT_EQ(QProcess::execute(renderer, {"-r", "150", "-png", "-singlefile", pdf, dir.file("page")}), 0);
    const QImage page(dir.file("page.png"));
    ASSERT_FALSE(page.isNull());
    // Grows into the smallest rectangle around all red pixels, which is where the picture landed
    // on the page.
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Thresholds instead of pure red, because JPEG coding and rendering may shift the
            // colour a little.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) red |= QRect(x, y, 1, 1);
        }
    const int margin = qRound(10 / 25.4 * 150);
    EXPECT_NEAR(red.left(), margin, 2);
    EXPECT_NEAR(red.top(), margin, 2);
    // QRect::right() is the last column inside the rectangle, hence the extra 1: 1240 - 1 - 59 =
    // 1180.
    EXPECT_NEAR(red.right(), page.width() - 1 - margin, 2);  // as wide as the printable area
    EXPECT_NEAR(double(red.width()) / red.height(), 1920.0 / 1080.0, 0.01);
    viewer->close();
}

// A picture whose file went after the viewer showed it, or that no reader takes, prints nothing
// and is told by name with the reason; a cancel stays silent.
TEST_F(PreviewTest, CancelledNoPrinterOrUnreadableFilePrintNothing) {
    int asked = 0;
    // Captured by reference, so changing it later turns the same chooser from a cancel into an
    // accepted choice without a printer.
    bool accept = false;
    SetPrinterChooser([&](QWidget*) {
        ++asked;
        PrinterChoice choice;
        choice.accepted = accept;
        return choice;  // no printer
    });
    const QString path = WritePicture(dir, "cap.jpg", {64, 48}, "JPG");
    EXPECT_FALSE(PrintPictureFile(path, nullptr));  // cancelled: silent
    EXPECT_TRUE(boxes.isEmpty());
    accept = true;
    EXPECT_FALSE(PrintPictureFile(path, nullptr));
    // The list holds exactly one box, so the cancelled attempt before it added none.
    EXPECT_EQ(boxes, QStringList(GetLangText(10870) + QLatin1Char('|') + GetLangText(10969)));

    // Every later attempt would print to this path, so its absence at the end shows that none of
    // them started a document.
    const QString pdf = dir.file("never.pdf");
    SetPrinterChooser([&](QWidget*) {
        PrinterChoice choice;
        choice.accepted = true;
        choice.printer = std::make_unique<QPrinter>();
        choice.printer->setOutputFormat(QPrinter::PdfFormat);
        choice.printer->setOutputFileName(pdf);
        return choice;
    });
    QFile bad(dir.file("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("garbage");
    bad.close();
    // Builds the expected box in the form the fixture records, with the file's path in native
    // separators put into the text.
    const auto told = [](int text, const QString& file) {
        return GetLangText(text).arg(QDir::toNativeSeparators(file)) + QLatin1Char('|') + GetLangText(10122);
    };
    boxes.clear();
    EXPECT_FALSE(PrintPictureFile(bad.fileName(), nullptr));
    EXPECT_EQ(boxes, QStringList{told(12463, bad.fileName())});
    EXPECT_FALSE(PrintPictureFile(QString(), nullptr));

    // The viewer shows the picture; its file goes before the print.
    boxes.clear();
    QPointer<CPreview> viewer = CPreview::Popup(path);
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(QFile::remove(path));
    viewer->Action(CPreview::kPrint)->trigger();
    // Printing goes back to the file and not to the picture on screen. A file that is gone gets a
    // different text from one that cannot be read.
    EXPECT_EQ(boxes, QStringList{told(12462, path)});
    EXPECT_FALSE(QFileInfo::exists(pdf));
    viewer->close();
}
