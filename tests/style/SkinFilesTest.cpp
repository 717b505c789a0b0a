// Every skin image the program's code names must exist in the skin the build draws.
#include <QtCore/QDirIterator>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <gtest/gtest.h>
#include <cmath>
#include <set>

namespace {
const QString kSkin = QStringLiteral(VANTREL_BINARY_DIR "/Skin/");

std::set<QString> ImageNamesInSources() {
    // A string literal that names a .png or .bmp file, e.g. "vista\\Login_background_Vista.png".
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[A-Za-z0-9_]+(?:\\\\|/))*[A-Za-z0-9_]+\.(?:png|bmp))")re"));
    std::set<QString> names;
    QDirIterator it(QStringLiteral(VANTREL_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = literal.globalMatch(text); m.hasNext();) {
            QString name = m.next().captured(1);
            names.insert(name.replace(QStringLiteral("\\\\"), QStringLiteral("/")));
        }
    }
    return names;
}
}  // namespace

TEST(SkinFiles, EveryImageTheCodeNamesIsDrawn) {
    const std::set<QString> names = ImageNamesInSources();
    ASSERT_FALSE(names.empty());
    for (const QString& name : names) {
        // The remote-playback library names its pictures inside its own skin folder.
        const bool drawn = !QImage(kSkin + name).isNull() || !QImage(kSkin + "PlaybackX/" + name).isNull();
        EXPECT_TRUE(drawn) << qPrintable(name) << " is not in the generated skin";
    }
}

TEST(SkinFiles, TreeIconStripsCarryTheirMaskColourAndSize) {
    struct Case { const char* name; int icon; };
    for (const Case& c : {Case{"ImageList.bmp", 18}, Case{"ImageList2.bmp", 16}}) {
        const QImage strip(kSkin + QLatin1String(c.name));
        ASSERT_FALSE(strip.isNull()) << c.name;
        EXPECT_EQ(strip.height(), c.icon);
        EXPECT_EQ(strip.width() % c.icon, 0);
        EXPECT_GE(strip.width() / c.icon, 13);  // the live tree uses icons up to 12
        EXPECT_EQ(strip.pixel(0, 0), qRgb(205, 205, 207)) << c.name;
    }
    const QImage thumb(kSkin + QStringLiteral("PlaySpeedThumb.bmp"));
    EXPECT_EQ(thumb.pixel(0, 0), qRgb(255, 0, 255));
}

TEST(SkinFiles, ButtonStripsDivideIntoFourFrames) {
    const QImage close(kSkin + QStringLiteral("vista/close.png"));
    ASSERT_FALSE(close.isNull());
    EXPECT_EQ(close.width() % 4, 0);
}

TEST(SkinFiles, PtzDirectionArrowsPointAwayFromTheCentre) {
    // The tip of each arrow is its ink pixel farthest from the frame's centre; it must lie in the
    // button's direction (degrees, 0 right, counter-clockwise), the diagonals included.
    const struct {
        const char* name;
        double degrees;
    } arrows[] = {{"left_up", 135}, {"top", 90},     {"right_up", 45},     {"left", 180},
                  {"right", 0},     {"left_down", 225}, {"bottom", 270}, {"right_down", 315}};
    for (const auto& a : arrows) {
        const QImage strip(kSkin + QStringLiteral("vista/%1.png").arg(QLatin1String(a.name)));
        ASSERT_FALSE(strip.isNull()) << a.name;
        const int frame = strip.width() / 4;
        const double cx = (frame - 1) / 2.0, cy = (strip.height() - 1) / 2.0;
        double farthest = 0, tipDegrees = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < frame; ++x) {
                if (qGray(strip.pixel(x, y)) < 200) continue;  // not the white ink of the normal frame
                const double dx = x - cx, dy = cy - y, d = std::hypot(dx, dy);
                if (d > farthest) farthest = d, tipDegrees = std::atan2(dy, dx) * 180 / M_PI;
            }
        const double off = std::fmod(std::abs(tipDegrees - a.degrees) + 360, 360);
        EXPECT_LT(std::min(off, 360 - off), 25) << a.name << " points at " << tipDegrees;
    }
}
