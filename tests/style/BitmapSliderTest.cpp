// The bitmap slider as the video colour dialog and the playback bar use it: its position maths,
// the mouse and the keys, the messages it posts, and the looks it draws from the skin.
#include "StyleTestSupport.h"
#include "Style/CBitmapSlider.h"
#include "Style/SkinPaths.h"
#include "common/TempDir.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <climits>

namespace {

using M = MessageRecorder::Message;

// A 200 x 20 slider with a 10-pixel thumb, no margins, range 0..100.
struct SliderHost {
    TempDir dir;
    MessageRecorder host;
    CBitmapSlider* slider;
    explicit SliderHost(int id = 7) {
        host.resize(240, 60);
        slider = new CBitmapSlider(&host, id);
        slider->setGeometry(10, 10, 200, 20);
        QImage channel(200, 20, QImage::Format_RGB32);
        channel.fill(Qt::darkGray);
        QImage thumb(10, 20, QImage::Format_RGB32);
        thumb.fill(Qt::white);
        thumb.setPixel(0, 0, qRgb(255, 0, 255));
        channel.save(dir.file("c.bmp"));
        thumb.save(dir.file("t.bmp"));
        EXPECT_TRUE(slider->LoadChannelBitmaps(dir.file("c.bmp")));
        EXPECT_TRUE(slider->LoadThumbBitmaps(dir.file("t.bmp"), QString(), QString(), true, RGBRef(255, 0, 255)));
        host.show();
        slider->setFocus();
    }
};

}  // namespace

TEST(SliderMath, PixelAndPositionFollowTheTrack) {
    struct Case { SliderTrack track; int pos; int pixel; int backPos; };
    const Case cases[] = {
        {{200, 10, 0, 0, 0, 100}, 50, 100, 50},
        {{200, 10, 0, 0, 0, 100}, 0, 5, 0},
        {{200, 10, 0, 0, 0, 100}, 100, 195, 100},
        {{200, 10, 4, 4, 0, 100}, 50, 100, 50},
        {{200, 10, 0, 0, -50, 50}, 0, 100, 0},
        // An empty range or a track without room: the minimum at the track's start, no division.
        {{200, 10, 0, 0, 30, 30}, 30, 5, 30},
        {{10, 10, 0, 0, 0, 100}, 70, 5, 0},
        {{0, 0, 0, 0, 0, 100}, 70, 0, 0},
        // The whole int range: max - min does not overflow.
        {{200, 10, 0, 0, INT_MIN, INT_MAX}, INT_MAX, 195, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "L=" << c.track.length << " pos=" << c.pos);
        EXPECT_EQ(SliderPixelOfPos(c.track, c.pos), c.pixel);
        EXPECT_EQ(SliderPosOfPixel(c.track, c.pixel), c.backPos);
    }
    EXPECT_EQ(SliderClampPixel({200, 10, 0, 0, 0, 100}, -30), 5);
    EXPECT_EQ(SliderClampPixel({200, 10, 0, 0, 0, 100}, 300), 195);
}

TEST(BitmapSlider, KeysMoveClampedAndPostChanged) {
    struct Case { int start; Qt::Key key; int pos; };
    const Case cases[] = {
        {5, Qt::Key_PageUp, 0},   {5, Qt::Key_PageDown, 25}, {90, Qt::Key_PageDown, 100},
        {40, Qt::Key_Home, 0},    {40, Qt::Key_End, 100},    {40, Qt::Key_Left, 39},
        {40, Qt::Key_Up, 39},     {40, Qt::Key_Right, 41},   {40, Qt::Key_Down, 41},
        {0, Qt::Key_Left, 0},
    };
    SliderHost h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        h.slider->SetPos(c.start);
        h.host.take();
        QTest::keyClick(h.slider, c.key);
        EXPECT_EQ(h.slider->GetPos(), c.pos);
        EXPECT_EQ(h.host.take(), (std::vector<M>{{WM_SLIDER_POS_CHANGED, 7, c.pos}}));
    }
    // Other keys and a disabled slider post nothing.
    QTest::keyClick(h.slider, Qt::Key_A);
    h.slider->Enable(false);
    QTest::keyClick(h.slider, Qt::Key_Home);
    EXPECT_EQ(h.slider->GetPos(), 0);
    EXPECT_TRUE(h.host.take().empty());
}

TEST(BitmapSlider, TabLeavesTheSliderArrowsStay) {
    SliderHost h;
    auto* next = new QWidget(&h.host);
    next->setFocusPolicy(Qt::StrongFocus);
    next->show();
    QApplication::setActiveWindow(&h.host);
    h.slider->setFocus();
    QTest::keyClick(h.slider, Qt::Key_Right);
    EXPECT_TRUE(h.slider->hasFocus());
    QTest::keyClick(h.slider, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
}

TEST(BitmapSlider, PressNearKeepsTheGripPressFarJumps) {
    SliderHost h;
    h.slider->SetPos(50);  // centre at 100
    h.host.take();
    // 3 pixels beside the centre: the offset is kept, nothing moves until the mouse does.
    QTest::mousePress(h.slider, Qt::LeftButton, {}, QPoint(103, 10));
    EXPECT_EQ(h.slider->GetPos(), 50);
    EXPECT_TRUE(h.host.take().empty());
    // The grip stays 3 pixels off: the centre goes to 119.
    QMouseEvent move(QEvent::MouseMove, QPointF(122, 10), h.slider->mapToGlobal(QPointF(122, 10)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(h.slider, &move);
    EXPECT_EQ(h.slider->GetPos(), SliderPosOfPixel(h.slider->Track(), 119));
    auto got = h.host.take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().msg, WM_SLIDER_POS_CHANGING);
    QTest::mouseRelease(h.slider, Qt::LeftButton, {}, QPoint(122, 10));
    EXPECT_EQ(h.host.take(), (std::vector<M>{{WM_SLIDER_POS_CHANGED, 7, h.slider->GetPos()}}));

    // 30 pixels beside it: the thumb's centre jumps under the mouse at once.
    h.slider->SetPos(50);
    QTest::mousePress(h.slider, Qt::LeftButton, {}, QPoint(130, 10));
    EXPECT_EQ(h.slider->GetPos(), SliderPosOfPixel(h.slider->Track(), 130));
    EXPECT_EQ(h.host.take(), (std::vector<M>{{WM_SLIDER_POS_CHANGING, 7, h.slider->GetPos()}}));
    // Past the end the thumb stops at the track's end.
    QMouseEvent far(QEvent::MouseMove, QPointF(400, 10), h.slider->mapToGlobal(QPointF(400, 10)), Qt::NoButton,
                    Qt::LeftButton, {});
    QApplication::sendEvent(h.slider, &far);
    EXPECT_EQ(h.slider->GetPos(), 100);
    QTest::mouseRelease(h.slider, Qt::LeftButton, {}, QPoint(400, 10));
    EXPECT_EQ(h.host.take().back(), (M{WM_SLIDER_POS_CHANGED, 7, 100}));
}

TEST(BitmapSlider, DisablingDuringADragEndsItWithoutChanged) {
    SliderHost h;
    QTest::mousePress(h.slider, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_TRUE(h.slider->IsDragging());
    h.host.take();
    h.slider->Enable(false);
    EXPECT_FALSE(h.slider->IsDragging());
    QTest::mouseRelease(h.slider, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_TRUE(h.host.take().empty());
}

TEST(BitmapSlider, LoadingFailuresKeepWhatWasLoadedAndKeyedPixelsShowThrough) {
    SliderHost h;
    EXPECT_FALSE(h.slider->LoadChannelBitmaps(h.dir.file("missing.bmp")));
    EXPECT_FALSE(h.slider->LoadThumbBitmaps(h.dir.file("t.bmp"), h.dir.file("missing.bmp")));
    h.slider->SetPos(0);  // thumb at columns 0..9
    const QImage shown = h.slider->grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), QColor(Qt::darkGray).rgb());  // the thumb's keyed corner
    EXPECT_EQ(shown.pixel(1, 0), QColor(Qt::white).rgb());
    EXPECT_EQ(shown.pixel(50, 0), QColor(Qt::darkGray).rgb());
    // The key may come from a pixel of the image instead.
    const QImage keyed = KeyOutColour(QImage(h.dir.file("t.bmp")), kKeyFromPixel, 0, 0);
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(keyed.pixel(1, 0)), 255);
    // Fit: the control takes the channel's breadth and keeps its length.
    h.slider->resize(150, 60);
    h.slider->m_fit = true;
    ASSERT_TRUE(h.slider->LoadChannelBitmaps(h.dir.file("c.bmp")));
    EXPECT_EQ(h.slider->size(), QSize(150, 20));
    EXPECT_EQ(h.slider->Track().length, 150);
}

TEST(BitmapSlider, ShortChannelIsTiledFromColumnZero) {
    TempDir dir;
    QImage channel(30, 10, QImage::Format_RGB32);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 10; ++y) channel.setPixel(x, y, x < 15 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    channel.save(dir.file("short.bmp"));
    QWidget host;
    CBitmapSlider slider(&host);
    slider.setGeometry(0, 0, 100, 10);
    slider.m_fit = true;
    ASSERT_TRUE(slider.LoadChannelBitmaps(dir.file("short.bmp")));
    const QImage shown = slider.grab().toImage();
    for (int x : {0, 14, 30, 44, 60, 99}) EXPECT_EQ(shown.pixel(x, 5), qRgb(255, 0, 0)) << x;
    for (int x : {15, 29, 45, 59, 75, 89}) EXPECT_EQ(shown.pixel(x, 5), qRgb(0, 0, 255)) << x;
}

TEST(BitmapSlider, ScreenshotsOfTheThreeLooks) {
    UseBuiltSkin();
    QWidget host;
    host.resize(3 * 110 + 10, 50);
    const char* names[] = {"normal", "dragging", "disabled"};
    CBitmapSlider* sliders[3];
    for (int i = 0; i < 3; ++i) {
        sliders[i] = new CBitmapSlider(&host, 100 + i);
        sliders[i]->setGeometry(10 + i * 110, 10, 100, 30);
        ASSERT_TRUE(sliders[i]->LoadChannelBitmaps(SkinFile("PlaySpeedChannel.bmp"), SkinFile("APlaySpeedChannel.bmp")));
        ASSERT_TRUE(sliders[i]->LoadThumbBitmaps(SkinFile("PlaySpeedThumb.bmp"), SkinFile("APlaySpeedThumb.bmp"),
                                                 SkinFile("DPlaySpeedThumb.bmp"), true, RGBRef(255, 0, 255)));
        sliders[i]->SetPos(40);
    }
    host.show();
    QTest::mousePress(sliders[1], Qt::LeftButton, {}, QPoint(sliders[1]->ThumbCentre(), 15));
    sliders[2]->Enable(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SaveScreenshot(*sliders[i], QStringLiteral("slider_") + QLatin1String(names[i])));
    EXPECT_TRUE(SaveScreenshot(host, QStringLiteral("slider_three_looks")));
    // The active channel fills up to the thumb: left of it differs from right of it.
    const QImage dragged = sliders[1]->grab().toImage();
    EXPECT_NE(dragged.pixel(2, 15), dragged.pixel(97, 15));
}
