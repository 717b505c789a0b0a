/*
 * Shows a copy of the program's device tree with a calendar and two combo boxes, and turns the
 * chosen channel and day into a record search. SetSourceTree makes the copy, in which each item
 * keeps a persistent index to its source, and LiveObject follows that index back when a search
 * starts. OnSearch then either fills a login record and queries through the player view, or hands
 * an NvrSearchAsk to a callback. In both cases BeginSearch gets the target before the query goes
 * out. LayOut works from the bottom edge upwards, each step using the place found before it.
 */
#include "playback/TRemoteRecordQueryDlg.h"

#include "Style/WholeItemText.h"

#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "platform/CodePage.h"
#include "playback/CCalendarWnd.h"
#include "playback/CKVPlayerView.h"
#include "playback/CPngButton.h"
#include "playback/DeviceRecordRows.h"
#include "playback/DownloadSlot.h"
#include "playback/MyMessageBox.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "trees/TVelTree.h"
#include "trees/TreeWalk.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtCore/QPersistentModelIndex>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include <QtCore/QHash>

namespace quaylet {

namespace {

constexpr int kIconSize = 18;
constexpr int kCalendarHeight = 160;
constexpr int kMargin = 20;
constexpr int kRowGap = 8;
const char* const kRecordServerAddress = "192.168.1.100";  // shown only; the searches take the tree's device

// Places of the 18-pixel pictures in "ImageList.bmp", counted from the left: the channel picture,
// 4, starts at x = 72.
enum TreeImage { kImageArea = 0, kImageDevice = 1, kImageChannel = 4 };

// The program's tree keeps the device object of an item under Qt::UserRole.
CIDevice* ObjectOf(const QTreeWidgetItem* item) {
    // Meant for items of the program's tree only. A copied item holds a model index under the same
    // role, so its object has to be fetched through LiveObject.
    return item ? reinterpret_cast<CIDevice*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// The copy keeps the place of the object's item in the program's tree and the object's kind, never
// the object: the program may delete the object while the copy shows it, and its item goes with it.
constexpr int kSourceRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

int ImageOf(int kind) {
    if (kind == DEV_AREA) return kImageArea;
    if (kind == DEV_CHANNEL) return kImageChannel;
    return kImageDevice;
}

QIcon IconFromStrip(const QImage& strip, int index) {
    if (strip.isNull()) return {};
    QImage icon = strip.copy(index * kIconSize, 0, kIconSize, kIconSize).convertToFormat(QImage::Format_ARGB32);
    // The top left pixel gives the colour to be made transparent. It is read before the loop
    // because the loop clears that very pixel first, and the ARGB conversion above supplies the
    // alpha channel this needs.
    const QRgb mask = icon.pixel(0, 0);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (icon.pixel(x, y) == mask) icon.setPixel(x, y, 0);
    return QIcon(QPixmap::fromImage(icon));
}

template <std::size_t N>
void CopyText(char (&field)[N], const QString& text) {
    // The field comes in as an array reference, so its size N is still known here instead of
    // decaying to a pointer.
    media::SetLoginField(field, WideToAnsi(text).c_str());
}

}  // namespace

TRemoteRecordQueryDlg::TRemoteRecordQueryDlg(QWidget* parent)
    : QFrame(parent),
      m_tree(new QTreeWidget(this)),
      m_calendar(new CCalendarWnd(this)),
      m_recordType(new QComboBox(this)),
      m_channel(new QComboBox(this)),
      m_serverType(new QComboBox(this)),
      m_search(new CPngButton(this, 1073)),
      m_address(new QLineEdit(this)),
      m_port(new QLineEdit(this)) {
    setObjectName(QStringLiteral("TRemoteRecordQueryDlg"));
    ShowWholeItemTexts(*m_tree);  // channels of one recorder differ at the end of their names
    m_calendar->Create(0, 0);
    m_calendar->show();
    m_address->setText(QString::fromLatin1(kRecordServerAddress));
    m_port->setText(QString::number(m_recordPort));
    m_search->LoadImage(PlaybackSkinFile(QStringLiteral("PlayBack_Search.png")));
    m_search->SetButtonText(40, GetPlaybackText(10005), Qt::white, 11, false);
    connect(m_search, &CPngButton::clicked, this, &TRemoteRecordQueryDlg::OnSearch);
    // The order matters: OnSearch passes the current index on as the record type choice for both
    // kinds of search.
    m_recordType->addItems({GetPlaybackText(10014), GetPlaybackText(10012), GetPlaybackText(10013)});
    for (int channel = 1; channel <= 16; ++channel) m_channel->addItem(QString::number(channel));
    m_serverType->addItems({QStringLiteral("PC_NVR"), QStringLiteral("Linux_NVR")});
    // The index is handed to the search as the server type, so the order of the two entries counts
    // as well; the second is preset.
    m_serverType->setCurrentIndex(1);
    // LayOut relies on the positions: label 0 captions the record type and label 4 the server
    // type.
    const int labelCodes[5] = {10015, 10016, 10017, 10018, 11019};
    for (int i = 0; i < 5; ++i) {
        m_labels[i] = new QLabel(GetPlaybackText(labelCodes[i]), this);
        m_labels[i]->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        m_labels[i]->adjustSize();
    }
    // The template's places of the fields nothing searches by; the layout moves the rest.
    m_labels[1]->move(kMargin, 0);
    m_channel->hide();
    m_address->hide();
    m_port->hide();
    m_labels[2]->hide();
    m_labels[3]->hide();
    m_labels[1]->hide();
    // The server type stays: without it no PC NVR, this program's own record server among
    // them, could be searched.
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(kIconSize, kIconSize));
    m_tree->setRootIsDecorated(true);
    m_search->setFocus();
}

// The copy goes from the leaves up, as deep as the program's areas nest.
TRemoteRecordQueryDlg::~TRemoteRecordQueryDlg() { ClearTreeLeavesFirst(*m_tree); }

void TRemoteRecordQueryDlg::SetRecordPort(int port) {
    m_recordPort = port;
    // The field is hidden and only displays the port; OnSearch takes its ports from the device.
    m_port->setText(QString::number(port));
}

void TRemoteRecordQueryDlg::SetDeviceTree(TVelTree* tree) { SetSourceTree(tree); }

void TRemoteRecordQueryDlg::SetSourceTree(QTreeWidget* tree) {
    m_deviceTree = tree;
    CopyTree();
}

void TRemoteRecordQueryDlg::CopyTree() {
    // The old copy goes first, so a null or empty source, or a root without an object, leaves the
    // tree empty rather than outdated.
    ClearTreeLeavesFirst(*m_tree);
    if (!m_deviceTree || m_deviceTree->topLevelItemCount() == 0) return;
    // Only the first top-level item and what lies below it are copied.
    QTreeWidgetItem* from = m_deviceTree->topLevelItem(0);
    CIDevice* object = ObjectOf(from);
    if (!object) return;
    auto* root = new QTreeWidgetItem(m_tree, {object->GetName()});
    KeepSource(root, from, object);
    const QImage strip(PlaybackSkinFile(QStringLiteral("ImageList.bmp")));
    // The icons are cut once and parked as properties "icon0", "icon1" and "icon4" of the tree,
    // where CopyChildren picks them up for each item.
    for (int image : {kImageArea, kImageDevice, kImageChannel})
        m_tree->setProperty(("icon" + QByteArray::number(image)).constData(), IconFromStrip(strip, image));
    root->setIcon(0, IconFromStrip(strip, kImageArea));
    CopyChildren(from, root);
    root->setExpanded(true);
    // This reads the kind that KeepSource stored, so it has to come after the copying.
    ExpandAreas(root);
}

void TRemoteRecordQueryDlg::CopyChildren(QTreeWidgetItem* from, QTreeWidgetItem* to) {
    // A list of its own rather than recursion: however deep the program's areas nest, the stack
    // stays flat. Each copy goes below the copy of its program item's parent.
    QHash<QTreeWidgetItem*, QTreeWidgetItem*> copyOf{{from, to}};
    WalkTreePreOrder(from, [&](QTreeWidgetItem* child) {
        if (child == from) return TreeWalkStep::Descend;
        CIDevice* object = ObjectOf(child);
        // An item without an object or of kind DEV_IPC is left out with everything below it, so no
        // later item can look for a parent that was not copied.
        if (!object || object->GetType() == DEV_IPC) return TreeWalkStep::SkipBelow;
        auto* copy = new QTreeWidgetItem(copyOf.value(child->parent()), {object->GetName()});
        const int image = ImageOf(object->GetType());
        copy->setIcon(0, m_tree->property(("icon" + QByteArray::number(image)).constData()).value<QIcon>());
        KeepSource(copy, child, object);
        // The walk visits parents before children, so this entry is in place when the children of
        // the item look up where to go.
        copyOf.insert(child, copy);
        return TreeWalkStep::Descend;
    });
}

void TRemoteRecordQueryDlg::KeepSource(QTreeWidgetItem* copy, QTreeWidgetItem* source, CIDevice* object) const {
    // A persistent index follows its item when rows are inserted or moved and turns invalid when
    // the item is removed, which is how LiveObject notices a vanished device.
    copy->setData(0, kSourceRole, QVariant::fromValue(QPersistentModelIndex(m_deviceTree->indexFromItem(source))));
    copy->setData(0, kKindRole, object->GetType());
}

CIDevice* TRemoteRecordQueryDlg::LiveObject(const QTreeWidgetItem* copy) const {
    if (!copy || !m_deviceTree) return nullptr;
    const QPersistentModelIndex source = copy->data(0, kSourceRole).value<QPersistentModelIndex>();
    // The object is read from the program's tree at the time of the call, so callers should use
    // the result at once and not store it.
    return source.isValid() ? ObjectOf(m_deviceTree->itemFromIndex(source)) : nullptr;
}

void TRemoteRecordQueryDlg::ExpandAreas(QTreeWidgetItem* item) {
    // Areas below areas are opened; a device (and its channels) stays closed.
    WalkTreePreOrder(item, [item](QTreeWidgetItem* each) {
        if (each == item) return TreeWalkStep::Descend;
        if (each->data(0, kKindRole).toInt() != DEV_AREA) return TreeWalkStep::SkipBelow;
        each->setExpanded(true);
        return TreeWalkStep::Descend;
    });
}

void TRemoteRecordQueryDlg::LayOut() {
    const QRect area = rect();
    const QSize button = m_search->size();
    // QRect::right() is the last pixel inside, hence the + 1: in a panel 250 wide an 80-pixel
    // button starts at 249 + 1 - 20 - 80 = 150.
    m_search->setGeometry(area.right() + 1 - kMargin - button.width(), area.bottom() + 1 - kMargin - button.height(),
                          button.width(), button.height());
    const QSize combo = m_recordType->sizeHint();
    m_recordType->setGeometry(area.right() + 1 - kMargin - combo.width(), m_search->y() - kMargin - combo.height(),
                              combo.width(), combo.height());
    QLabel* typeLabel = m_labels[0];
    // A caption longer than the room left of its combo goes on its own line above it.
    const auto placeCaption = [&](QLabel* label, const QWidget* field) {
        const int width = label->sizeHint().width();
        // With the field at x = 150, a caption 120 wide ends at 20 + 120 + 4 = 144 and fits beside
        // it; one 130 wide would need 154 and goes above.
        const bool besideField = area.left() + kMargin + width + 4 <= field->x();
        const int y = besideField ? field->y() + 2 : field->y() - field->height() - 2;
        label->setGeometry(area.left() + kMargin, y, width, field->height() + 2);
        // The upper of the two tops is returned, so the next row stays clear of a caption that had
        // to move up.
        return std::min(label->y(), field->y());
    };
    const int typeTop = placeCaption(typeLabel, m_recordType);
    // The server type on the row above the record type, in the same column.
    const QSize server = m_serverType->sizeHint().expandedTo(QSize(combo.width(), 0));
    m_serverType->setGeometry(area.right() + 1 - kMargin - server.width(), typeTop - kRowGap - server.height(),
                              server.width(), server.height());
    QLabel* serverLabel = m_labels[4];
    placeCaption(serverLabel, m_serverType);
    // The calendar starts 180 above the server caption and is 160 high, leaving a gap of 20. The
    // caption therefore has to be placed first.
    m_calendar->setGeometry(0, serverLabel->y() - 180, area.width(), kCalendarHeight);
    // The tree gets whatever height is left at the top; in a low panel that is cut off at zero
    // instead of going negative.
    m_tree->setGeometry(area.left(), 0, area.width() + 3, std::max(0, m_calendar->y() - kMargin));
}

void TRemoteRecordQueryDlg::resizeEvent(QResizeEvent*) { LayOut(); }

void TRemoteRecordQueryDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(82, 82, 82));
}

void TRemoteRecordQueryDlg::keyPressEvent(QKeyEvent* event) {
    // The keys are swallowed here so that they do not travel on to the parent window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
    QFrame::keyPressEvent(event);
}

// playback-text-ids: 100000 100001
void TRemoteRecordQueryDlg::OnSearch() {
    QTreeWidgetItem* item = m_tree->currentItem();
    CIDevice* channel = LiveObject(item);
    // The recorder is the parent of the chosen channel. Both are resolved anew, so a selection
    // whose source was removed since the copy ends in the message below.
    CIDevice* device = item ? LiveObject(item->parent()) : nullptr;
    if (!channel || !device || channel->GetType() != DEV_CHANNEL) {
        MyMessageBox(GetPlaybackText(100000), GetPlaybackText(100001), kBoxOk, this).DoModal();
        return;
    }
    if (!m_playerView) return;
    const QDate day = m_calendar->GetSelectedDate().date();
    // While a search is under way, pressing the button asks for its cancellation and starts
    // nothing new. The test comes before BeginSearch, so the running search keeps its target.
    if (!m_playerView->IsSearchIdle() || !m_playerView->CanStartSearch()) {
        if (m_nvrCancel) m_nvrCancel();
        return;
    }
    const LocalDay bounds = LocalDayBounds(day.year(), day.month(), day.day());
    CKVPlayerView::SearchTarget target;
    target.deviceName = device->GetName();
    target.dateText = QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
    target.channelText = QStringLiteral("CH%1").arg(channel->GetChannelNo());
    target.address = device->GetIP();
    const int choice = m_recordType->currentIndex();
    // These devices are logged in to and queried directly; the rest go through the NVR callback
    // further down.
    if (device->IsPrivateModel() || device->GetType() == DEV_QMNVR) {
        media::DeviceLoginInfo& login = target.login;
        CopyText(login.address, device->GetIP());
        login.port = device->GetPort();
        target.port = quint16(device->GetPort());
        login.protocol = 1;
        login.flagA = 1;
        login.flagB = device->GetType() != DEV_IPC ? 1 : 0;
        login.flagC = 0;
        login.portB = std::uint16_t(device->GetHttpPort());  // the web port the recordings are on
        login.callback = &LinkStateCallback;
        CopyText(login.user, device->GetUserName());
        CopyText(login.password, device->GetPassword());
        // Channels count from 0 in steps of ten here: channel 1 gives 0 and channel 3 gives 20.
        login.channelCode = (channel->GetChannelNo() - 1) * 10;
        // The bias is taken for the start of the searched day, not for today, and the same value
        // goes into both the target and the query.
        target.biasMinutes = TimeZoneBiasMinutes(bounds.start);
        m_playerView->BeginSearch(target);
        m_playerView->SearchDeviceRecords(DeviceDayQuery(choice, bounds, target.biasMinutes));
        return;
    }
    NvrSearchAsk ask;
    ask.recordType = NvrRecordType(choice);
    // The number asked for is the item's place below its recorder in the copy, counted from 1, so
    // the third child asks for 3.
    ask.channel = item->parent()->indexOfChild(item) + 1;
    // This form is zero-padded, unlike the target's own text: 5 March 2024 is "2024_03_05" here
    // and "2024-3-5" there.
    ask.dateText = QString::asprintf("%04d_%02d_%02d", day.year(), day.month(), day.day());
    ask.address = device->GetIP();
    ask.port = device->GetBackPort();
    ask.serverType = m_serverType->currentIndex();
    // The NVR road uses the back port in both the question and the target, where the direct road
    // uses the device's ordinary port.
    target.port = quint16(device->GetBackPort());
    target.nvrChannels = device->GetChannelNum();
    m_playerView->BeginSearch(target);
    if (m_nvrSearch) m_nvrSearch(ask);
}

}  // namespace quaylet
