#pragma once
// The arithmetic of the e-map: zoom levels, where the picture and its pins lie in the view,
// how a client point maps back to a picture point, pin window sizes, the drag limits and the
// icon picker's grid. Pure functions, so every case can be checked as a table.
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <vector>

constexpr int kMinZoomLevel = 1;
constexpr int kMaxZoomLevel = 10;
constexpr int kRealSizeZoomLevel = 5;
constexpr int kFitZoomLevel = 3;

// The zoom factor of a level in hundredths: 10 and 20 for levels 1 and 2, level x 20 above
// (so no level gives 0.3 to 0.5).
int ZoomPercent(int level);
double ZoomFactor(int level);
// The picture's size at a level, each side truncated.
QSize ScaledImageSize(QSize natural, int level);
// The picture's rectangle in a client area: centred (offsets halved toward zero) when smaller,
// else from the origin in that axis.
QRect CenteredImageRect(QSize client, QSize image);
// Per axis the picture's rectangle where it fits the client area, else the whole client extent.
QRect VisibleImageRect(const QRect& imageRect, QSize client);
// The scroll range per axis: 0 when the picture fits.
QSize ScrollRange(QSize image, QSize client);

// Where a pin whose corner lies at a picture point is placed in client coordinates.
QPoint PinClientPos(const QRect& imageRect, QPoint scroll, QPoint picturePoint, int level);
// The picture point of a client point, rounded up so that a point taken from where a pin is
// shown places the pin there again (a pin never creeps by a pixel when it is stored).
QPoint ClientToImagePoint(const QRect& visibleRect, QPoint scroll, QPoint clientPoint, int level);

// A pin window for an icon strip of three frames: max(frame, 192) wide, height + 12 high.
constexpr int kPinMinWidth = 192;
constexpr int kPinNameBand = 12;
int PinFrameWidth(QSize strip);
QSize PinWindowSize(QSize strip);
// Whether a pin window may move to newRect: its frame stays inside the visible picture and
// its name band above the picture's bottom; the band may hang over the right edge.
bool PinDragAllowed(const QRect& newRect, const QRect& visibleRect, int frameWidth);

// The next zoom level after a wheel step: exactly +120 or -120 steps one level, within 1..10.
int WheelZoomLevel(int level, int delta);

// The icon picker: 8 cells a row; the height fits the rows; each cell shrunk by one pixel.
struct PickerGrid {
    int rows = 0;
    int height = 2;       // rows x 24 + 2
    int cellHeight = 0;   // (rows x 24 + 2) / rows; 0 without rows
    std::vector<QRect> cells;
};
PickerGrid IconPickerGrid(int iconCount, int clientWidth);

// The e-map panel: the tool bar strip along the top, the map tree over the device tree in a
// 200-pixel column on the right (hidden: one pixel beyond the right edge), the map view below
// the tool bar.
struct MapPanelRects {
    QRect toolBar, mapTree, deviceTree, mapView;
};
constexpr int kMapToolBarHeight = 38;
constexpr int kMapTreeColumnWidth = 200;
MapPanelRects MapPanelLayout(QSize client, bool showTrees);
