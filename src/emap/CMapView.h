#pragma once
// One e-map: the site-plan picture at one of ten zoom levels with the camera pins of the map
// laid over it. The view reads its pins from MapPinMng, adds a pin where a channel is dropped,
// stores a dragged pin's corner, edits and deletes pins from their context menu, asks for a
// pin's live video on a double click (outside edit mode), pans with the left button, zooms
// with the wheel, and steps every pin's alarm flash once a second. When it goes, the map it
// shows last becomes the default map.
#include "Style/CPicture.h"
#include "emap/MapPinIconSet.h"
#include "platform/Messages.h"

#include <QtWidgets/QAbstractScrollArea>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CIDevice;
class CMapPin;
class RegistryRemovalWatch;
class CMapPinCfg;
class CMyMenu;
class QTimer;

// The record of a channel dropped on the map (WM_TREE_ITEM_DROPPED's payload): the channel's
// run-time identifier and where it was let go, in screen coordinates.
struct MapDropRecord {
    uint32_t channelUniqueId = 0;
    QPoint screenPos;
};

// What the view asks of the window that holds it: the edit flag, and the pin video windows.
class MapViewHost {
public:
    virtual ~MapViewHost() = default;
    virtual bool IsEditMode() const = 0;
    // Opens a free pin video window with the channel's live video.
    virtual void AutoVideoPopup(CIDevice* channel) = 0;
    // Brings the pin video window that already shows a channel to the front.
    virtual void ShowMapVideo(int index) = 0;
};

class CMapView : public QAbstractScrollArea, public MessageTarget {
    Q_OBJECT
public:
    static constexpr int kFlashTimerMs = 1000;
    static constexpr int kDropCornerOffset = 12;
    static constexpr int kEditCommand = 32915;
    static constexpr int kDeleteCommand = 32895;

    explicit CMapView(QWidget* parent = nullptr);
    // Marks the map shown last as the default map.
    ~CMapView() override;

    void SetHost(MapViewHost* host) { m_host = host; }
    bool IsEditMode() const;

    // The icon set beside the skin ("Skin/MapPin/MapPinCfg.xml"), or from another file.
    void LoadPinIconSet();
    void LoadPinIconSet(const QString& xmlPath);
    const MapPinIconSet& IconSet() const { return m_iconSet; }
    // Starts the flash timer.
    void OnInitialUpdate();

    // Shows a map: its identifier is taken only once its picture has loaded, so the identifier
    // and the picture on show never disagree. False, and nothing changed, when it does not load.
    bool ShowMap(const QString& mapId, const QString& path);
    // Another picture for the shown map; the pins stay.
    bool ReplacePicture(const QString& path);
    void RemoveAllPins();
    // Every pin movable or fixed; nothing without a picture.
    void SetEditMode(bool on);
    QRect GetVisibleImageRect() const;
    void SetZoom(int level);
    void RepositionPins();
    QPoint ClientToImage(QPoint clientPoint) const;

    // The pin bound to the channel object on the shown map; null when none.
    CMapPin* FindPinByChannel(CIDevice* channel);
    CMapPin* HitTestPin(QPoint clientPoint) const;
    // A pin for the channel with its corner 12 pixels up and left of the client point.
    bool AddPin(QPoint clientPoint, CIDevice* channel);
    void DeletePin(CMapPin* pin);
    void OnEditPin();
    void OnDeletePin();
    bool LoadPins(const QString& mapId);

    // The messages the pins and the e-map panel post.
    LPARAM OnMessage(const MsgEvent& msg) override;
    // One panning step towards a screen point while the left button is down; pins that cannot
    // be dragged hand their mouse moves here.
    void PanMove(const QPoint& screenPos, bool leftDown);

    const QList<CMapPin*>& Pins() const { return m_pins; }
    CMapPin* SelectedPin() const { return m_selectedPin; }
    QRect ImageRect() const { return m_rectImage; }
    QString PicturePath() const { return m_picturePath; }
    QPoint ScrollPosition() const;

    bool m_bShowPicture = false;
    QString m_strMapID;
    int m_nZoomLevel = 5;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool LoadPicture(const QString& path);
    void SetImageRect(QSize size);
    CMapPin* CreatePin(const QString& imagePath, const QString& name, const QString& colorText, QPoint clientPos);
    void Bind(CMapPin* pin, CIDevice* channel, int pinId);
    void OnLeftDown(const QPoint& screenPos);
    void OnRightUp(const QPoint& screenPos);
    void OnDoubleClick(const QPoint& screenPos);
    void OnPinMoved(int pinId);
    void OnDropped(const MapDropRecord& drop);
    void SetPinPosition(int pinId, QPoint position);
    void FlashPins();
    // A channel the registry deletes takes its pins off the map (its rows go with the device).
    void OnObjectRemoved(uint32_t uniqueId);
    static QString ChannelText(CIDevice* channel);

    CPicture m_picture;
    QRect m_rectImage;
    QPoint m_lastMousePoint;
    bool m_leftButtonDown = false;
    qint64 m_pressTime = 0;
    QString m_picturePath;
    std::recursive_mutex m_pinLock;
    QList<CMapPin*> m_pins;
    CMapPin* m_selectedPin = nullptr;
    MapPinIconSet m_iconSet;
    QTimer* m_flashTimer;
    MapViewHost* m_host = nullptr;
    bool m_placing = false;
    std::unique_ptr<RegistryRemovalWatch> m_removals;
};
