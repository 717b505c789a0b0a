/*
 * Shows one map picture in a scroll area, with its pins as child widgets of the viewport, and
 * keeps the pins' database rows in step. A pin holds its offset in the picture; zooming, resizing
 * and scrolling all end in RepositionPins(), which turns the offsets into places in the viewport.
 * Pins post their mouse input here, and OnMessage() hands it to the same kind of handlers as the
 * view's own mouse events. Adding, moving, editing and deleting a pin write the database first,
 * and the pin's data follow only if that succeeds.
 */
#include "emap/CMapView.h"

#include "Style/CMyMenu.h"
#include "Style/SkinPaths.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "emap/CMapPin.h"
#include "emap/CMapPinCfg.h"
#include "emap/MapGeometry.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "foundation/MapPictureFiles.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <chrono>

namespace {

constexpr int kMenuItemWidth = 120;
constexpr int kMenuItemHeight = 20;
// Moves within this time after a press do not pan, so a quick click does not shift the map.
constexpr qint64 kPanGuardMs = 10;
constexpr int kPinTakenText = 10217;
constexpr int kErrorCaption = 10122;
constexpr int kEditText = 10216;
constexpr int kDeleteText = 10215;

// Only differences of this value are used, and the steady clock keeps them right when the system
// time is changed.
qint64 NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QCursor PenCursor() {
    static const QCursor cursor(QPixmap(GetSkinDir() + QStringLiteral("res/IDC_299.png")), 1, 30);
    return cursor;
}

// No hot spot is given, so Qt takes the centre of the picture.
QCursor PanCursor() {
    static const QCursor cursor(QPixmap(GetSkinDir() + QStringLiteral("res/IDC_229.png")));
    return cursor;
}

// The screen point a message carries; the cursor when it carries none.
QPoint MessagePoint(const MsgEvent& msg) {
    const auto point = msg.payload<QPoint>();
    return point ? *point : QCursor::pos();
}

}  // namespace

CMapView::CMapView(QWidget* parent) : QAbstractScrollArea(parent), m_flashTimer(new QTimer(this)) {
    setFrameShape(QFrame::Box);
    viewport()->setAutoFillBackground(false);
    // Delivers moves without a pressed button, which PanMove() needs to show the pen in edit mode.
    viewport()->setMouseTracking(true);
    m_flashTimer->setInterval(kFlashTimerMs);
    connect(m_flashTimer, &QTimer::timeout, this, &CMapView::FlashPins);
    // The watch passes the run-time id of the removed object, the same id that Bind() stores in a
    // pin.
    m_removals = std::make_unique<RegistryRemovalWatch>([this](uint32_t uniqueId) { OnObjectRemoved(uniqueId); });
}

CMapView::~CMapView() {
    // The watch goes first, so no removal can call into the view while it is being taken down.
    m_removals.reset();
    m_flashTimer->stop();
    // The map held last becomes the only default map; a blank view leaves none.
    if (Database::Shared().IsOpen())
        SetColumnByMatch(QStringLiteral("MapMng"), QStringLiteral("MapID"), QStringLiteral("DefaultMap"),
                         QStringLiteral("FALSE"), m_strMapID, QStringLiteral("TRUE"));
    RemoveAllPins();
}

// The host holds the flag; a view without a host is never in edit mode.
bool CMapView::IsEditMode() const { return m_host && m_host->IsEditMode(); }

void CMapView::LoadPinIconSet() { LoadPinIconSet(MapPinFolder() + QStringLiteral("MapPinCfg.xml")); }

void CMapView::LoadPinIconSet(const QString& xmlPath) { m_iconSet = LoadMapPinIconSet(xmlPath); }

void CMapView::OnInitialUpdate() {
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    m_flashTimer->start();
}

// ---- Picture and zoom -------------------------------------------------------------------

bool CMapView::LoadPicture(const QString& path) {
    // Only a regular file directly in the map folder, judged without blocking on what it is.
    if (!IsRegularMapFile(path)) return false;
    // Loaded aside first: a picture that does not load changes nothing.
    CPicture next;
    if (!next.Load(path)) return false;
    m_picture = next;
    m_bShowPicture = true;
    return true;
}

// Shows another map. A picture that does not load leaves the old map, its id and its pins as they
// were. True means that the picture is shown, whatever LoadPins() returned.
bool CMapView::ShowMap(const QString& mapId, const QString& path) {
    if (!LoadPicture(path)) return false;
    m_strMapID = mapId;
    // Must come before LoadPins(), which places the new pins by the image rectangle and zoom level
    // set here.
    SetZoom(kRealSizeZoomLevel);
    m_picturePath = path;
    RemoveAllPins();
    LoadPins(m_strMapID);
    return true;
}

// Changes the picture under the same map id. The pins stay and keep their offsets, now applied to
// the new picture at real size.
bool CMapView::ReplacePicture(const QString& path) {
    if (!LoadPicture(path)) return false;
    SetZoom(kRealSizeZoomLevel);
    m_picturePath = path;
    return true;
}

QPoint CMapView::ScrollPosition() const { return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()); }

void CMapView::SetImageRect(QSize size) {
    // Changing the ranges below can set off resizeEvent() and scrollContentsBy(); the flag keeps
    // them from starting another layout inside this one.
    m_placing = true;
    m_rectImage = CenteredImageRect(viewport()->size(), size);
    // Showing or hiding one scroll bar changes the client area and so the other's range.
    for (int pass = 0; pass < 2; ++pass) {
        // For a 1000 x 595 picture in an 800 x 600 client area, a horizontal bar 15 pixels high
        // leaves a height of 585. That is less than 595, so only the second pass finds that a
        // vertical range is needed.
        const QSize range = ScrollRange(size, viewport()->size());
        horizontalScrollBar()->setRange(0, range.width());
        horizontalScrollBar()->setPageStep(viewport()->width());
        verticalScrollBar()->setRange(0, range.height());
        verticalScrollBar()->setPageStep(viewport()->height());
    }
    // Centred again, because the scroll bars may have changed the client area since the first
    // calculation.
    m_rectImage = CenteredImageRect(viewport()->size(), size);
    m_placing = false;
}

// Lays out the whole view for a level, clamped to the allowed range. Callers also pass the current
// level to have everything placed again after the client area has changed. Without a picture
// nothing happens and m_nZoomLevel keeps its value.
void CMapView::SetZoom(int level) {
    if (!m_bShowPicture) return;
    level = std::clamp(level, kMinZoomLevel, kMaxZoomLevel);
    m_nZoomLevel = level;
    SetImageRect(ScaledImageSize(m_picture.GetImageSize(), level));
    // Reads m_rectImage and the scroll position, so the picture has to be placed first.
    RepositionPins();
    viewport()->update();
}

// Works out each place from the stored offset and never changes the offset, so repeated zooming
// adds up no rounding errors.
void CMapView::RepositionPins() {
    if (!m_bShowPicture) return;
    const QPoint scroll = ScrollPosition();
    for (CMapPin* pin : m_pins)
        pin->move(PinClientPos(m_rectImage, scroll, QPoint(pin->m_xOffset, pin->m_yOffset), m_nZoomLevel));
}

QRect CMapView::GetVisibleImageRect() const { return VisibleImageRect(m_rectImage, viewport()->size()); }

// The way back from PinClientPos(): gives the picture offset, independent of zoom and scrolling,
// that AddPin() and OnPinMoved() store.
QPoint CMapView::ClientToImage(QPoint clientPoint) const {
    return ClientToImagePoint(GetVisibleImageRect(), ScrollPosition(), clientPoint, m_nZoomLevel);
}

void CMapView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), Qt::black);
    if (!m_bShowPicture) return;
    // Only the exposed part is scaled, so a large picture at a high level stays cheap.
    p.setClipRect(event->rect());
    // The image rectangle does not include scrolling, so the scroll position is subtracted here.
    m_picture.Render(p, m_rectImage.translated(-ScrollPosition()));
}

void CMapView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new client area centres the picture anew (not while placing it changes the area).
    if (m_bShowPicture && !m_placing) SetZoom(m_nZoomLevel);
}

void CMapView::scrollContentsBy(int, int) {
    if (m_placing) return;  // SetZoom places the pins once the picture is placed
    RepositionPins();
    viewport()->update();
}

// ---- Pins -------------------------------------------------------------------------------

CMapPin* CMapView::CreatePin(const QString& imagePath, const QString& name, const QString& colorText, QPoint clientPos) {
    auto* pin = new CMapPin(this, viewport());
    pin->Create(imagePath, name, TextToColor(colorText), clientPos);
    return pin;
}

// The last step in making a pin. It ties the pin to the channel's run-time id, marks the channel
// as taken and puts the pin in the list. Hit tests, flashing and repositioning see the pin only
// from then on.
void CMapView::Bind(CMapPin* pin, CIDevice* channel, int pinId) {
    pin->m_channelId = channel->GetUniqueID();
    channel->SetPinID(pinId);
    std::lock_guard lock(m_pinLock);
    m_pins.append(pin);
}

// Reads the table in the order of the pin ids and keeps the rows of the given map. False means
// that the table could not be opened; a map without pins gives true.
bool CMapView::LoadPins(const QString& mapId) {
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [MapPinMng] order by PinID asc"));
    if (!rows.IsOpen()) return false;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        if (VariantToString(rows.Field(QStringLiteral("MapID"))) != mapId) continue;
        // A row whose channel is gone is not shown, and stays.
        CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindChannel(VariantToInt(rows.Field(QStringLiteral("ChannelID"))))
                                           : nullptr;
        if (!channel) continue;
        // PinX and PinY are offsets in the picture. They are converted for the widget's place but
        // kept unconverted in the pin.
        const QPoint position(VariantToInt(rows.Field(QStringLiteral("PinX"))), VariantToInt(rows.Field(QStringLiteral("PinY"))));
        const int iconIndex = VariantToInt(rows.Field(QStringLiteral("IcoIndex")));
        const int pinId = VariantToInt(rows.Field(QStringLiteral("PinID")));
        CMapPin* pin = CreatePin(m_iconSet.IconPath(iconIndex), VariantToString(rows.Field(QStringLiteral("PinName"))),
                                 VariantToString(rows.Field(QStringLiteral("TextRgb"))),
                                 PinClientPos(m_rectImage, ScrollPosition(), position, m_nZoomLevel));
        pin->m_xOffset = position.x();
        pin->m_yOffset = position.y();
        pin->m_iconIndex = iconIndex;
        pin->SetPinId(QString::number(pinId));
        // SetEditMode() reaches only the pins that exist when the mode changes, so a pin loaded
        // later is given the mode here.
        pin->SetMovable(IsEditMode());
        Bind(pin, channel, pinId);
    }
    return true;
}

// The device's name, a space and the channel's name: "Cam 1" of the device "Gate" gives "Gate Cam
// 1". Without a parent it is the channel's name alone.
QString CMapView::ChannelText(CIDevice* channel) {
    CIDevice* device = channel->GetParent();
    return device ? device->GetName() + QLatin1Char(' ') + channel->GetName() : channel->GetName();
}

// Puts a pin for a channel where it was dropped. The row is inserted before the widget is made,
// because the new row's id becomes the pin's id; a failed insert leaves no pin behind.
bool CMapView::AddPin(QPoint clientPoint, CIDevice* channel) {
    if (!channel || !m_bShowPicture) return false;
    const QString name = ChannelText(channel);
    // Bind() sets this id and DeletePin() sets it back to 0. RemoveAllPins() leaves it alone, so a
    // channel with a pin on a map shown earlier is refused too.
    if (channel->GetPinID() != 0) {
        MyMessageBox(GetLangText(kPinTakenText), GetLangText(kErrorCaption), MB_OK).DoModal();
        return false;
    }
    // What is stored is the pin's top-left corner, so the drop point is shifted before it is
    // converted.
    const QPoint corner = clientPoint - QPoint(kDropCornerOffset, kDropCornerOffset);
    const QPoint position = ClientToImage(corner);
    CIDevice* device = channel->GetParent();
    const qint64 pinId = ExecuteInsert(
        QStringLiteral("insert into MapPinMng(MapID,PinX,PinY,ChannelID,DevID,PinName,IcoIndex,TextRgb) values(?,?,?,?,?,?,?,?)"),
        {m_strMapID, position.x(), position.y(), channel->GetID(), device ? device->GetID() : 0, name,
         m_iconSet.defaultIndex, m_iconSet.defaultColor});
    if (pinId < 0) return false;
    CMapPin* pin = CreatePin(m_iconSet.IconPath(m_iconSet.defaultIndex), name, m_iconSet.defaultColor, corner);
    pin->m_xOffset = position.x();
    pin->m_yOffset = position.y();
    pin->m_iconIndex = m_iconSet.defaultIndex;
    pin->SetPinId(QString::number(pinId));
    Bind(pin, channel, int(pinId));
    return true;
}

// Removes only the widgets. The rows and the channels' pin ids stay, so the map can be shown again
// with its pins. The selection is cleared first, as it would otherwise point to a deleted pin.
void CMapView::RemoveAllPins() {
    std::lock_guard lock(m_pinLock);
    m_selectedPin = nullptr;
    qDeleteAll(m_pins);
    m_pins.clear();
}

// Applies the mode to the pins and the cursor; the flag itself is kept by the host. The pen is not
// set here, because PanMove() sets it at the next move over the view.
void CMapView::SetEditMode(bool on) {
    if (!m_bShowPicture) return;
    for (CMapPin* pin : m_pins) pin->SetMovable(on);
    if (!on) viewport()->unsetCursor();
}

CMapPin* CMapView::FindPinByChannel(CIDevice* channel) {
    std::lock_guard lock(m_pinLock);
    for (CMapPin* pin : m_pins)
        if (channel && pin->m_channelId == channel->GetUniqueID()) return pin;
    return nullptr;
}

// The whole widget counts, the name band included. Where pins overlap, the first in the list is
// taken.
CMapPin* CMapView::HitTestPin(QPoint clientPoint) const {
    if (!m_bShowPicture) return nullptr;
    for (CMapPin* pin : m_pins)
        if (pin->geometry().contains(clientPoint)) return pin;
    return nullptr;
}

void CMapView::SetPinPosition(int pinId, QPoint position) {
    std::lock_guard lock(m_pinLock);
    for (CMapPin* pin : m_pins) {
        if (pin->GetPinId().toInt() != pinId) continue;
        pin->m_xOffset = position.x();
        pin->m_yOffset = position.y();
    }
}

// Handles one step of a drag, after the pin has already moved itself. If the update fails, the old
// offset stays, and the next RepositionPins() puts the pin back there.
void CMapView::OnPinMoved(int pinId) {
    CMapPin* pin = nullptr;
    // The message names the pin by its id, as the pin may be gone by the time the message is
    // handled.
    for (CMapPin* candidate : m_pins)
        if (candidate->GetPinId().toInt() == pinId) pin = candidate;
    if (!pin) return;
    // The pin's corner is stored, so it stays where it was let go at every zoom and load.
    const QPoint position = ClientToImage(pin->pos());
    if (!ExecuteSQL(QStringLiteral("update MapPinMng set PinX = ?,PinY = ? where PinID = ?"),
                    {position.x(), position.y(), pinId}))
        return;
    SetPinPosition(pinId, position);
}

// Deletes the row first and keeps the pin if that fails. A pointer that is no longer in the list
// is ignored without being followed.
void CMapView::DeletePin(CMapPin* pin) {
    if (!pin || !m_pins.contains(pin)) return;
    if (!ExecuteSQL(QStringLiteral("delete from MapPinMng where PinID = ?"), {pin->GetPinId().toInt()})) return;
    // With id 0 the channel can be given a pin again by AddPin().
    if (CIDevice* channel = pin->Channel()) channel->SetPinID(0);
    if (m_selectedPin == pin) m_selectedPin = nullptr;
    m_pins.removeOne(pin);
    delete pin;
}

void CMapView::OnDeletePin() {
    if (!m_selectedPin) return;
    DeletePin(m_selectedPin);
    m_selectedPin = nullptr;
}

// Shows the selected pin's properties and, in edit mode, stores the changes. Outside edit mode the
// fields are disabled and even an OK changes nothing.
void CMapView::OnEditPin() {
    CMapPin* pin = m_selectedPin;
    if (!pin) return;
    CMapPinCfg dialog(m_iconSet);
    dialog.m_strName = pin->GetName();
    CIDevice* channel = pin->Channel();
    dialog.m_strChannel = channel ? ChannelText(channel) : QString();
    dialog.m_textColor = pin->TextColor();
    dialog.m_strIconPath = pin->ImagePath();
    dialog.m_nIconIndex = pin->m_iconIndex;
    dialog.m_bEditable = IsEditMode();
    // DoModal() runs an event loop in which OnObjectRemoved() can take the pin away; the QPointer
    // turns null when the widget is destroyed.
    const QPointer<CMapPin> edited(pin);
    const int result = dialog.DoModal();
    // The pin may have gone while the dialog was open (its channel deleted).
    if (result != IDOK || !IsEditMode() || !edited) return;
    if (!ExecuteSQL(QStringLiteral("update MapPinMng set PinName = ?,IcoIndex = ?,TextRgb = ? where PinID = ?"),
                    {dialog.m_strName, dialog.m_nIconIndex, ColorToText(dialog.m_textColor), pin->GetPinId().toInt()}))
        return;
    pin->SetImage(dialog.m_strIconPath, dialog.m_strName, dialog.m_textColor);
    pin->m_iconIndex = dialog.m_nIconIndex;
}

void CMapView::FlashPins() {
    for (CMapPin* pin : m_pins)
        if (pin->m_channelId) pin->FlashStep();
}

// Takes away the pins bound to a removed object. Their rows stay in the database, and LoadPins()
// passes over them while the channel cannot be found.
void CMapView::OnObjectRemoved(uint32_t uniqueId) {
    std::lock_guard lock(m_pinLock);
    for (auto it = m_pins.begin(); it != m_pins.end();) {
        CMapPin* pin = *it;
        if (pin->m_channelId != uniqueId) {
            ++it;
            continue;
        }
        if (m_selectedPin == pin) m_selectedPin = nullptr;
        it = m_pins.erase(it);
        // Later: the pin may be the one whose menu or dialog is on the way back.
        pin->hide();
        pin->deleteLater();
    }
}

// ---- Mouse ------------------------------------------------------------------------------

void CMapView::OnLeftDown(const QPoint& screenPos) {
    setFocus(Qt::MouseFocusReason);
    // Time and point mark the start of a possible pan. The point is in screen coordinates, because
    // presses and moves come from the pins as well as from the viewport.
    m_pressTime = NowMs();
    m_leftButtonDown = true;
    m_lastMousePoint = screenPos;
}

void CMapView::PanMove(const QPoint& screenPos, bool leftDown) {
    if (IsEditMode() && rect().contains(mapFromGlobal(screenPos))) viewport()->setCursor(PenCursor());
    // The view's own flag shows that the press began here or on a pin; the button state in the
    // event stops the pan even if the release was missed.
    if (!m_leftButtonDown || !leftDown || NowMs() - m_pressTime <= kPanGuardMs) return;
    viewport()->setCursor(PanCursor());
    // Any movement pans, a purely vertical one too.
    if (screenPos == m_lastMousePoint) return;
    // The picture follows the cursor, so the scroll value runs against it: at scroll 100, a move
    // from x 300 to x 320 gives 80.
    const QPoint target = ScrollPosition() + (m_lastMousePoint - screenPos);
    // In a direction where the picture fits the client area the value stays 0; elsewhere
    // setValue() keeps it within the range.
    horizontalScrollBar()->setValue(m_rectImage.width() > viewport()->width() ? target.x() : 0);
    verticalScrollBar()->setValue(m_rectImage.height() > viewport()->height() ? target.y() : 0);
    // The next move counts from here, so each call adds only the newest step.
    m_lastMousePoint = screenPos;
}

void CMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLeftDown(event->globalPosition().toPoint());
}

void CMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_leftButtonDown = false;
    if (!IsEditMode()) viewport()->unsetCursor();
}

void CMapView::mouseMoveEvent(QMouseEvent* event) {
    PanMove(event->globalPosition().toPoint(), event->buttons() & Qt::LeftButton);
}

void CMapView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Qt reports one notch of a common wheel as 120. Only exactly one notch zooms; smaller or
    // added-up steps do not.
    if (delta == 120 || delta == -120) SetZoom(WheelZoomLevel(m_nZoomLevel, delta));
    QAbstractScrollArea::wheelEvent(event);
}

void CMapView::OnRightUp(const QPoint& screenPos) {
    CMapPin* pin = HitTestPin(viewport()->mapFromGlobal(screenPos));
    if (!pin) return;
    CMyMenu menu(kMenuItemWidth, kMenuItemHeight, this);
    MenuItemData editItem, deleteItem;
    editItem.text = GetLangText(kEditText);
    deleteItem.text = GetLangText(kDeleteText);
    menu.AppendMenu(MF_OWNERDRAW, kEditCommand, &editItem);
    // Outside edit mode the menu offers no delete, so a pin's properties can be viewed but the pin
    // cannot be removed.
    if (IsEditMode()) menu.AppendMenu(MF_OWNERDRAW, kDeleteCommand, &deleteItem);
    const QPointer<CMapPin> chosen(pin);
    // TPM_RETURNCMD gives the choice back as the result, so the pin can be checked again before
    // the command is carried out.
    const int command = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPos, this);
    if (!chosen || !m_pins.contains(pin)) return;  // its channel went while the menu was open
    m_selectedPin = pin;
    if (command == kEditCommand) OnEditPin();
    else if (command == kDeleteCommand) OnDeletePin();
}

// Opens the video of the pin's channel, or shows the one already open by its index. In edit mode a
// double click does nothing.
void CMapView::OnDoubleClick(const QPoint& screenPos) {
    CMapPin* pin = HitTestPin(viewport()->mapFromGlobal(screenPos));
    CIDevice* channel = pin ? pin->Channel() : nullptr;
    if (!channel || IsEditMode() || !m_host) return;
    if (!channel->IsMapVideoOpen())
        m_host->AutoVideoPopup(channel);
    else
        m_host->ShowMapVideo(channel->GetMapVideoIndex());
}

void CMapView::OnDropped(const MapDropRecord& drop) {
    // Posted: the channel is looked up again, it may have gone while the message waited.
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(drop.channelUniqueId) : nullptr;
    // The id may belong to a registry object that is not a channel; only channels get pins.
    if (!channel || !channel->IsChannel()) return;
    AddPin(viewport()->mapFromGlobal(drop.screenPos), channel);
}

bool CMapView::event(QEvent* e) { return DispatchMsgEvent(this, e) || QAbstractScrollArea::event(e); }

LPARAM CMapView::OnMessage(const MsgEvent& msg) {
    switch (msg.message()) {
    case WM_LBUTTONDOWN: OnLeftDown(MessagePoint(msg)); break;
    // A pin that took the press also gets the release, so mouseReleaseEvent() does not see it and
    // the pan flag is cleared here.
    case WM_LBUTTONUP: m_leftButtonDown = false; break;
    case WM_LBUTTONDBLCLK: OnDoubleClick(MessagePoint(msg)); break;
    // The menu opens on the release; WM_RBUTTONDOWN is also posted by the pins but falls through
    // to the default.
    case WM_RBUTTONUP: OnRightUp(MessagePoint(msg)); break;
    case WM_MAPPIN_MOVED: OnPinMoved(int(msg.wParam())); break;
    case WM_TREE_ITEM_DROPPED:
        if (const auto drop = msg.payload<MapDropRecord>()) OnDropped(*drop);
        break;
    default: break;
    }
    return 0;
}
