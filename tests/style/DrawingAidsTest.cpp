/*
 * Checks the drawing helpers by their results: pixels on a target image, sizes read back, and
 * rectangles parsed from a layout file. The tests build their input in memory or in a temporary
 * directory, except the one for the shipped panels, which points the program directory at the
 * build output and must set it back. Pixels are compared after the painter has ended, apart from
 * the one read that shows a buffer has not reached its target yet.
 */
#include "Style/CMemDC.h"
#include "Style/CPicture.h"
#include "Style/CellFont.h"
#include "Style/SkinLayout.h"
#include "common/TempDir.h"
#include "platform/ProgramDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

TEST(MemDC, PaintLandsOnTheTargetOnlyWhenItGoesOutOfScope) {
    QImage target(40, 30, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    {
        CMemDC mem(painter, QRect(10, 10, 20, 10), /*copyBackground*/ true);
        // The square covers 10 to 14 both ways on the target. If the coordinates counted from the
        // buffer's own corner, it would miss (12, 12).
        mem->fillRect(QRect(10, 10, 5, 5), Qt::red);  // target coordinates
        EXPECT_EQ(target.pixel(12, 12), QColor(Qt::white).rgb());
    }
    painter.end();
    EXPECT_EQ(target.pixel(12, 12), QColor(Qt::red).rgb());
    EXPECT_EQ(target.pixel(20, 15), QColor(Qt::white).rgb());  // copied background kept
    EXPECT_EQ(target.pixel(5, 5), QColor(Qt::white).rgb());    // outside the area untouched
}

TEST(Picture, LoadsRendersAtNaturalSizeAndRefusesBadFiles) {
    TempDir dir;
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.save(dir.file("p.jpg"));
    QFile bad(dir.file("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();

    CPicture picture;
    EXPECT_FALSE(picture.Load(dir.file("missing.jpg")));
    EXPECT_FALSE(picture.Load(dir.file("bad.jpg")));
    EXPECT_EQ(picture.GetImageSize(), QSize(0, 0));
    ASSERT_TRUE(picture.Load(dir.file("p.jpg")));
    EXPECT_EQ(picture.GetImageSize(), QSize(6, 4));
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    // An empty rectangle asks for the natural size, 6 x 4 at the origin, so (2, 2) is covered and
    // (8, 8) is not.
    EXPECT_TRUE(picture.Render(p, QRect(0, 0, 0, 0)));
    p.end();
    // JPEG is lossy, so the blue may come back slightly changed; the check only asks for something
    // other than white.
    EXPECT_NE(target.pixel(2, 2), QColor(Qt::white).rgb());
    EXPECT_EQ(target.pixel(8, 8), QColor(Qt::white).rgb());
}

// A picture beyond the caps fails without being read or decoded, and drops the picture held.
TEST(Picture, RefusesPicturesBeyondItsCaps) {
    TempDir dir;
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::red);
    small.save(dir.file("ok.bmp"));
    // A bitmap header that claims 20000 x 20000 pixels over a few bytes of data.
    QByteArray header("BM");
    // Bitmap headers store the low byte first; shifting the bytes out one at a time gives that
    // order on every machine.
    auto put32 = [&header](quint32 v) { for (int i = 0; i < 4; ++i) header.append(char((v >> (8 * i)) & 0xFF)); };
    auto put16 = [&header](quint16 v) { header.append(char(v & 0xFF)).append(char(v >> 8)); };
    // The file header gives the total size, 54 + 16 bytes, and the pixel data's offset, 54: 14
    // bytes of file header and 40 of info header. At 24 bits a pixel the claimed size would take
    // 1.2 billion bytes to decode.
    put32(54 + 16); put32(0); put32(54);
    put32(40); put32(20000); put32(20000); put16(1); put16(24); put32(0); put32(0); put32(0); put32(0);
    put32(0); put32(0);
    header.append(QByteArray(16, '\0'));
    QFile huge(dir.file("huge.bmp"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(header);
    huge.close();
    // A file one byte over the cap (sparse: nothing is written).
    QFile big(dir.file("big.bmp"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(CPicture::kMaxFileBytes + 1));
    big.close();

    CPicture picture;
    for (const char* name : {"huge.bmp", "big.bmp"}) {
        // A good picture is loaded in each round, because otherwise IsLoaded() would be false from
        // the start and prove nothing.
        ASSERT_TRUE(picture.Load(dir.file("ok.bmp")));
        EXPECT_FALSE(picture.Load(dir.file(name))) << name;
        EXPECT_FALSE(picture.IsLoaded()) << name;
    }
}

TEST(SkinLayout, RectanglesFromTheLayoutFile) {
    TempProgramDir dir;
    // The reader is given a path with a backslash, relative to the Skin folder of the program
    // directory, so the file has to be created there.
    QDir().mkpath(dir.file("Skin/vista"));
    QFile ini(dir.file("Skin/vista/Test_config.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[WND_POSTION]\nBTN_OK=20,10,200,30\nGAP=20,,200,30\nBLANK= 7,8,9,10\nBAD=x,1,2,3\n"
              "[SCREEN]\nMaxWindow_Size=220,150\n");
    ini.close();
    struct Case { const char* key; QRect rect; };
    // The four numbers are left, top, right and bottom, so 20,10,200,30 becomes 180 wide and 20
    // high. An empty or unreadable number counts as 0 and the others still apply; a missing key
    // gives an empty rectangle.
    const Case cases[] = {
        {"BTN_OK", QRect(20, 10, 180, 20)},
        {"GAP", QRect(20, 0, 180, 30)},
        {"BLANK", QRect(7, 8, 2, 2)},
        {"BAD", QRect(0, 1, 2, 2)},
        {"MISSING", QRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadSkinRect(QStringLiteral("vista\\Test_config.ini"), QLatin1String(c.key)), c.rect) << c.key;
    EXPECT_EQ(ReadSkinRect(QStringLiteral("vista\\None_config.ini"), QStringLiteral("BTN_OK")), QRect(0, 0, 0, 0));
    // The second number of the pair is the one returned, 150 of 220,150; a missing key gives 0.
    EXPECT_EQ(ReadSkinScreenSize(QStringLiteral("vista\\Test_config.ini"), QStringLiteral("MaxWindow_Size")), 150);
    EXPECT_EQ(ReadSkinScreenSize(QStringLiteral("vista\\Test_config.ini"), QStringLiteral("MinWindow_Size")), 0);
}

TEST(SkinLayout, ShippedPanelSizesAreSet) {
    SetProgramDirOverride(QStringLiteral(VANTREL_BINARY_DIR));
    for (const char* file : {"vista\\menutool_config.ini", "vista\\menumanagecfg_config.ini"})
        EXPECT_GT(ReadSkinScreenSize(QLatin1String(file), QStringLiteral("MaxWindow_Size")), 38) << file;
    // The override is not tied to the scope of this test, so it has to be taken back by hand.
    SetProgramDirOverride(QString());
}

// Cell fonts meet the asked width whatever face the system falls back to.
TEST(CellFont, HeightAndAverageWidthAsAsked) {
    struct Case {
        int height, width, weight;
    };
    for (const Case& c : {Case{18, 8, 400}, Case{12, 6, 400}, Case{18, 12, 700}}) {
        const QFont font = CellFont(QStringLiteral("Microsoft YaHei"), c.height, c.width, c.weight);
        EXPECT_EQ(font.pixelSize(), c.height);
        EXPECT_EQ(font.weight(), QFont::Weight(c.weight));
        // averageCharWidth() returns whole pixels, so the width may be off by one through
        // rounding, while the height must match exactly.
        EXPECT_NEAR(QFontMetrics(font).averageCharWidth(), c.width, 1) << c.height << "/" << c.width;
    }
}
