#pragma once
// One camera on an e-map: the first or second frame of its icon strip with the camera's name
// under it, laid over the map picture (it paints no background of its own, so the picture
// shows through). It tells its map view about every button press, release and double click,
// can be dragged inside the visible picture in edit mode, and shows its alarm look for ten
// to eleven flash steps after the last alarm.
#include "Style/ColorRef.h"

#include <QtGui/QImage>
#include <cstdint>
#include <QtWidgets/QWidget>

class CIDevice;
class CMapView;

// The mouse messages a pin hands on to its map view (the system's numbers).
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;

class CMapPin : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFlashSteps = 10;
    static constexpr int kControlId = 0xFFFF;

    // view receives the pin's messages and gives the visible picture; the pin lives on
    // parent (the view's client area), with its top-left corner at pos.
    CMapPin(CMapView* view, QWidget* parent);

    bool Create(const QString& imagePath, const QString& name, COLORREF textColor, QPoint pos);
    // New picture, name and colour; the window size and the tool tip stay.
    void SetImage(const QString& imagePath, const QString& name, COLORREF textColor);
    void SetPinId(const QString& id) { m_pinId = id; }
    const QString& GetPinId() const { return m_pinId; }
    QString GetName() const { return m_name; }
    const QString& ImagePath() const { return m_imagePath; }
    COLORREF TextColor() const { return m_textColor; }
    void SetMovable(bool movable) { m_movable = movable; }
    bool IsMovable() const { return m_movable; }

    void SetAlarm(bool on);
    void FlashStep();
    int Frame() const { return m_frame; }
    int FlashCount() const { return m_flashCount; }
    int FrameWidth() const { return m_frameWidth; }
    QSize PictureSize() const { return m_picture.size(); }

    // The channel the pin shows, found again in the device registry each time: null once the
    // channel has been deleted.
    CIDevice* Channel() const;

    // Set by the map view.
    int m_xOffset = 0;
    int m_yOffset = 0;
    uint32_t m_channelId = 0;  // the channel's run-time identifier; 0 until bound
    int m_iconIndex = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PostToView(unsigned msg, const QPoint& globalPos);
    void DragTo(const QPoint& point);
    void RepaintFrame();

    CMapView* m_view;
    bool m_dragging = false;
    QPoint m_dragStart;
    bool m_movable = true;
    QString m_pinId;
    QImage m_picture;
    int m_frameWidth = 0;
    QString m_name;
    int m_frame = 0;
    QSize m_createSize;
    bool m_highlight = false;
    int m_flashCount = 0;
    bool m_buttonDown = false;
    QString m_imagePath;
    COLORREF m_textColor = 0;
};
