/*
 * Tests TPicture by writing one-colour image files to a temporary folder, loading them and reading
 * single pixels back from the canvas they were drawn on. One TPicture is reused within each test,
 * because a load has to replace the old picture whether it succeeds or fails. Load and the draw
 * methods return 1 for success and 0 for failure.
 */
#include "foundation/Picture.h"

#include "common/TempDir.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace {

QString SavePicture(const TempDir& dir, const char* name, int w, int h, QColor color, const char* format) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.file(name);
    // EXPECT, because ASSERT can stand only in a function that returns void.
    EXPECT_TRUE(image.save(path, format));
    return path;
}

// A canvas at 96 dots per inch, like a usual screen.
QImage Canvas(int w, int h) {
    QImage canvas(w, h, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    // 96 dots per inch / 0.0254 metres per inch is about 3780 dots per metre.
    canvas.setDotsPerMeterX(3780);
    canvas.setDotsPerMeterY(3780);
    return canvas;
}

// The limits leave room for rounding when a picture is scaled; the white canvas fails on green and
// blue.
bool IsRed(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

}  // namespace

TEST(Picture, LoadsSizesAndFileSize) {
    TempDir dir;
    const QString jpeg = SavePicture(dir, "snap.jpg", 640, 480, Qt::red, "JPG");
    const QString bmp = SavePicture(dir, "snap.bmp", 32, 16, Qt::red, "BMP");
    TPicture picture;
    ASSERT_EQ(picture.Load(jpeg), 1);
    EXPECT_EQ(picture.Width(), 640);
    EXPECT_EQ(picture.Height(), 480);
    EXPECT_EQ(picture.FileSize(), QFileInfo(jpeg).size());
    EXPECT_EQ(picture.Path(), jpeg);

    ASSERT_EQ(picture.Load(bmp), 1);  // the first picture is freed first
    EXPECT_EQ(picture.Width(), 32);

    {
        // The inner block closes both files at its end, so the text is on disk before Load reads
        // it.
        QFile f(dir.file("empty.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QFile g(dir.file("text.jpg"));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("this is no picture");
    }
    for (const char* bad : {"missing.jpg", "empty.jpg", "text.jpg"}) {
        // A good load comes before each bad one, so the checks below show that the old picture is
        // dropped.
        ASSERT_EQ(picture.Load(jpeg), 1);
        EXPECT_EQ(picture.Load(dir.file(bad)), 0) << bad;
        EXPECT_FALSE(picture.IsLoaded());
        EXPECT_EQ(picture.Width(), 0);
        EXPECT_EQ(picture.Height(), 0);
    }
    // text.jpg came last and holds 18 bytes: its size is kept although it could not be decoded.
    EXPECT_EQ(picture.FileSize(), 18u);
    EXPECT_EQ(picture.FromBuffer(nullptr, 10), 0);
}

TEST(Picture, DrawsStretchedAndZoomed) {
    TempDir dir;
    TPicture picture;
    QImage canvas = Canvas(1400, 1000);
    {
        QPainter painter(&canvas);
        EXPECT_EQ(picture.Draw(&painter, 0, 0, 10, 10), 0);  // nothing loaded
    }
    ASSERT_EQ(picture.Load(SavePicture(dir, "snap.png", 640, 480, Qt::red, "PNG")), 1);
    EXPECT_EQ(picture.Draw(nullptr, 0, 0, 10, 10), 0);
    {
        QPainter painter(&canvas);
        ASSERT_EQ(picture.DrawScaled(&painter, 0, 0, 0, 0, 2, 2), 1);
    }
    // 640 x 480 at zoom 2 covers 1280 x 960, so 1279,959 is the last red pixel.
    EXPECT_TRUE(IsRed(canvas, 1279, 959));
    EXPECT_FALSE(IsRed(canvas, 1281, 961));

    QImage small = Canvas(300, 300);
    {
        QPainter painter(&small);
        // The last two arguments are the right and bottom edges, not a width and height, so the
        // last red pixel is 109,69.
        ASSERT_EQ(picture.Draw(&painter, 10, 20, 110, 70), 1);  // 100 x 50: other proportions
    }
    EXPECT_TRUE(IsRed(small, 10, 20));
    EXPECT_TRUE(IsRed(small, 109, 69));
    EXPECT_FALSE(IsRed(small, 111, 69));
    EXPECT_FALSE(IsRed(small, 109, 71));
}
