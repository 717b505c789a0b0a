// Where the main screen puts its panels, bar buttons and accordion sections, as pure geometry.
#include "liveview/TPreviewToolDlg.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TDlgBottomTool.h"
#include "shell/frame/TRightViewDlg.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>

#include <map>

namespace {

// Window-style rectangle: right and bottom exclusive, as the layout tables give them.
QRect Win(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

// Lets a test look rectangles up by id, whatever order the row lists them in. A repeated id
// collapses into one entry, so the map's size counts distinct ids.
std::map<int, QRect> AsMap(const std::vector<std::pair<int, QRect>>& rects) {
    return std::map<int, QRect>(rects.begin(), rects.end());
}

}  // namespace

// The numbers follow from the client size. At 1000x700 the right panel takes the last 220 columns
// (from 780), two columns stay free beside the grid (778), and the grid ends 76 rows above the
// bottom (624). One row further down the preview bar starts, so its exclusive bottom is 701, one
// more than the client's height.
TEST(MainViewLayout, PanelsTileTheClientWithoutOverlapAtTwoSizes) {
    struct Case {
        QRect client;
        QRect top, right, grid, bar;
    };
    const Case cases[] = {
        {QRect(0, 0, 1000, 700), Win(0, 0, 1000, 42), Win(780, 42, 1000, 700), Win(0, 42, 778, 624),
         Win(0, 625, 778, 701)},
        {QRect(0, 0, 1920, 1017), Win(0, 0, 1920, 42), Win(1700, 42, 1920, 1017), Win(0, 42, 1698, 941),
         Win(0, 942, 1698, 1018)},
    };
    for (const Case& c : cases) {
        const TChildView::PanelRects r = TChildView::Layout(c.client);
        EXPECT_EQ(r.topBar, c.top) << c.client.width();
        EXPECT_EQ(r.rightPanel, c.right) << c.client.width();
        EXPECT_EQ(r.grid, c.grid) << c.client.width();
        EXPECT_EQ(r.previewBar, c.bar) << c.client.width();
        const QRect all[] = {r.topBar, r.rightPanel, r.grid, r.previewBar};
        // Compares each pair once. Rectangles that merely touch pass: the top bar's last row is 41
        // and the right panel's first is 42.
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) EXPECT_FALSE(all[i].intersects(all[j])) << i << " overlaps " << j;
        EXPECT_EQ(r.previewBar.height(), 76);
        EXPECT_EQ(r.previewBar.width(), r.grid.width());
    }
}

TEST(MainViewLayout, TopBarRowCentredAtCreationAndRightAlignedAfterAResize) {
    const auto initial = TDlgBottomTool::InitialButtonRects(1000);
    ASSERT_EQ(initial.size(), 10u);
    // Ten buttons of 38 make a row of 380, so in 1000 it starts at (1000 - 380) / 2 = 310 and ends
    // at 690.
    EXPECT_EQ(initial.front(), std::make_pair(TopTool::kDeviceManagement, QRect(310, 0, 38, 38)));
    EXPECT_EQ(initial.back().second.right() + 1, 690);
    // A bar narrower than the row gives a negative start, (370 - 380) / 2, and the row hangs over
    // on both sides.
    EXPECT_EQ(TDlgBottomTool::InitialButtonRects(370).front().second.left(), -5);  // truncates toward zero

    // After a resize the places count from the right edge in steps of 40: 1000 - 40 = 960, then
    // 920 and so on. Remote playback and the e-map share 680, so nine ids fill eight places.
    const auto resized = AsMap(TDlgBottomTool::ResizedButtonRects(QRect(0, 0, 1000, 42)));
    const std::pair<int, int> expectedX[] = {
        {TopTool::kCloseAlarm, 960},       {TopTool::kLock, 920},           {TopTool::kBasicConfig, 880},
        {TopTool::kLocalPlayback, 840},    {TopTool::kRecordManagement, 800}, {TopTool::kGroupManagement, 760},
        {TopTool::kDeviceManagement, 720}, {TopTool::kRemotePlayback, 680}, {TopTool::kEmap, 680},
    };
    // Equal sizes, with every expected id found by at() below, mean that no other button was
    // placed.
    EXPECT_EQ(resized.size(), std::size(expectedX));
    for (const auto& [id, x] : expectedX) EXPECT_EQ(resized.at(id), QRect(x, 2, 38, 38)) << id;
}

TEST(MainViewLayout, PreviewBarRowIs880WideAndCentred) {
    // The start is (width - 880) / 2 in whole numbers. The odd width 701 pins the rounding: -179 /
    // 2 gives -89, where rounding down would give -90.
    const std::pair<int, int> widthToStart[] = {{1000, 60}, {880, 0}, {700, -90}, {701, -89}};
    for (const auto& [width, start] : widthToStart) {
        const auto rects = TPreviewToolDlg::ButtonRects(QRect(0, 0, width, 76));
        // Must stop the test on a mismatch, because front() and back() need a row that is not
        // empty.
        ASSERT_EQ(rects.size(), 18u);  // the enhancement button is not placed
        EXPECT_EQ(rects.front(), std::make_pair(PreviewTool::kRealtime, QRect(start, 2, 120, 71))) << width;
        EXPECT_EQ(rects.back().first, PreviewTool::kContinue);
        EXPECT_EQ(rects.back().second.right() + 1, start + 880) << width;
        // Each button begins where the one before it ends; with the start and end checked above,
        // the row has no gaps or overlaps.
        for (size_t i = 1; i < rects.size(); ++i)
            EXPECT_EQ(rects[i].second.left(), rects[i - 1].second.right() + 1) << "gap before " << rects[i].first;
    }
    // Indexed by the distance from kLayoutFirst, so this table needs one entry for each id up to
    // kLayoutLast, in id order.
    const int counts[] = {1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64};
    for (int id = PreviewTool::kLayoutFirst; id <= PreviewTool::kLayoutLast; ++id)
        EXPECT_EQ(TPreviewToolDlg::LayoutCount(id), counts[id - PreviewTool::kLayoutFirst]);
    // An id outside the layout range answers 0 windows.
    EXPECT_EQ(TPreviewToolDlg::LayoutCount(PreviewTool::kFullScreen), 0);
}

// The steps build on each other: the layout calls clear flags in the same vector, and each step
// starts from what the last one left. As in a header click, the test flips the section's flag
// first and then passes the section's number, not its index.
TEST(MainViewLayout, AccordionOpensOneSectionAtATime) {
    using Section = TRightViewDlg::Section;
    // device panel, tour groups, PTZ (its own height 300), configuration (260), operations (180)
    std::vector<Section> sections = {{6, true, false, 500}, {5, true, false, 500}, {7, true, false, 300},
                                     {9, true, false, 260}, {10, true, false, 180}};
    auto heights = [](const std::vector<QRect>& rects) {
        std::vector<int> h;
        for (const QRect& r : rects) h.push_back(r.height());
        return h;
    };
    auto tops = [](const std::vector<QRect>& rects) {
        std::vector<int> t;
        for (const QRect& r : rects) t.push_back(r.top());
        return t;
    };

    sections[2].expanded = true;  // the PTZ panel's flag is cleared by the start-up layout
    const auto start = TRightViewDlg::CollapsedRects(sections, 230);
    // Collapsed sections show only their headers, 38 high, stacked from the top.
    EXPECT_EQ(tops(start), (std::vector<int>{0, 38, 76, 114, 152}));
    EXPECT_EQ(start[0].width(), 230);
    EXPECT_FALSE(sections[2].expanded);

    sections[0].expanded = true;  // device header clicked
    auto rects = TRightViewDlg::ArrangedRects(sections, 6);
    EXPECT_EQ(heights(rects), (std::vector<int>{500, 38, 38, 38, 38}));
    // The open section takes its full 500, so the next header starts there and the rest follow
    // every 38.
    EXPECT_EQ(tops(rects), (std::vector<int>{0, 500, 538, 576, 614}));
    // Arranging uses a width of 220, not the 230 given to the start-up layout.
    EXPECT_EQ(rects[0].width(), 220);

    sections[4].expanded = true;  // then the operations header
    rects = TRightViewDlg::ArrangedRects(sections, 10);
    EXPECT_EQ(heights(rects), (std::vector<int>{38, 38, 38, 38, 180}));
    EXPECT_FALSE(sections[0].expanded);

    sections[0].expanded = true;  // the device header again expands it at once
    rects = TRightViewDlg::ArrangedRects(sections, 6);
    EXPECT_EQ(heights(rects), (std::vector<int>{500, 38, 38, 38, 38}));
    EXPECT_FALSE(sections[4].expanded);

    sections[0].expanded = false;  // the open header clicked: all collapse
    // The clicked section's flag is already off, so the call opens nothing in its place.
    rects = TRightViewDlg::ArrangedRects(sections, 6);
    EXPECT_EQ(heights(rects), (std::vector<int>{38, 38, 38, 38, 38}));

    sections[2].shown = false;  // PTZ switched off: configuration follows the tour groups
    rects = TRightViewDlg::ArrangedRects(sections, 9);
    // A hidden section keeps its place in the result as an empty rectangle, so indexes still match
    // the sections; the next one moves up to 2 * 38 = 76.
    EXPECT_TRUE(rects[2].isEmpty());
    EXPECT_EQ(rects[3].top(), 76);

    // Section numbers are not contiguous: 8 lies between the PTZ panel's 7 and the configuration's
    // 9 but names no section.
    EXPECT_FALSE(TRightViewDlg::IsSectionNumber(8));
    EXPECT_TRUE(TRightViewDlg::IsSectionNumber(10));
}

// The accordion paints its picture 1:1 and cut to the panel; without the picture it paints
// nothing, so what lies under it stays as it was.
TEST(MainViewLayout, AccordionBackgroundIsThePictureOrNothing) {
    const QRgb under = qRgb(1, 2, 3);
    // Wider than the 220 panel and lower than its 20 rows, so that cutting, stretching and tiling
    // would each show in the pixels below.
    QImage picture(300, 10, QImage::Format_RGB32);
    picture.fill(qRgb(200, 0, 0));
    // One odd pixel in the corner shows that the picture starts at the origin and is not scaled.
    picture.setPixel(0, 0, qRgb(0, 200, 0));
    for (const bool withPicture : {true, false}) {
        // Wider than the panel, which leaves columns 220 to 249 to show painting beyond its edge.
        QImage target(250, 20, QImage::Format_RGB32);
        target.fill(under);
        QPainter painter(&target);
        PaintAccordionBackground(painter, withPicture ? picture : QImage(), QSize(220, 20));
        // Painting has to be finished before the pixels are read back.
        painter.end();
        EXPECT_EQ(target.pixel(0, 0), withPicture ? qRgb(0, 200, 0) : under);
        // Column 219 is the last one inside the panel.
        EXPECT_EQ(target.pixel(219, 5), withPicture ? qRgb(200, 0, 0) : under);
        EXPECT_EQ(target.pixel(230, 5), under);   // cut to the panel's width
        EXPECT_EQ(target.pixel(10, 15), under);   // and below the picture nothing
    }
}
