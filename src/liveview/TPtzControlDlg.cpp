/*
 * Shows the PTZ section in two forms, a simple panel of buttons with a speed list and an extended
 * panel laid over it. An event filter on the direction and lens buttons starts a movement at the
 * press and stops it at the release, each time on the channel of the window selected at that
 * moment. Switching forms swaps the section's height and emits arrangeSections so that the
 * sections can be placed again. OnInitDialog reads the heights and creates the controls.
 */
#include "liveview/TPtzControlDlg.h"

#include "Style/CColorStatic.h"
#include "Style/CPngButton.h"
#include "Style/PaintedCaption.h"
#include "Style/PtzPanelSpeed.h"
#include "Style/SkinPaths.h"
#include "devices/CIDevice.h"
#include "devices/PtzCodes.h"
#include "foundation/IniFile.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "liveview/LiveViewHooks.h"
#include "liveview/PtzPanelTable.h"
#include "platform/ProgramDir.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>

namespace {

constexpr unsigned kPtzRight = 0x200;
constexpr int kSpeedCount = 6;
constexpr int kSpeedStartIndex = 1;
constexpr int kDropDownExtra = 80;  // the speed list's rectangle includes its open list
const QPoint kExtendedOrigin(3, 40);

int ReadShowFlag() { return ReadLanIniSwitch("showptz"); }

// Loaded at the first paint and kept for the process; a file that is missing is tried again.
const QImage& Background() {
    static QImage picture;
    if (picture.isNull()) picture.load(SkinFile(QStringLiteral("vista\\PTZ8disable.bmp")));
    return picture;
}

struct PanelLabel {
    int controlId;
    const char* text;  // the template's own texts
    QRect rect;
};
const PanelLabel kLabels[] = {
    {16167, "Step:", {12, 44, 40, 20}},
    {1522, "Zoom", {86, 212, 55, 18}},
    {16168, "Focus", {86, 246, 55, 18}},
    {16169, "Iris", {86, 281, 55, 18}},
};

}  // namespace

TPtzControlDlg::TPtzControlDlg(QWidget* parent) : QWidget(parent), m_showFlag(ReadShowFlag()), m_extended(this) {
    setObjectName(QStringLiteral("TPtzControlDlg"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_extended.hide();
}

TPtzControlDlg::~TPtzControlDlg() {
    // The registered source holds a raw pointer to the speed list, which dies with this widget's
    // children, so it is withdrawn first. A panel that was never initialised registered nothing
    // and leaves the source alone.
    if (m_initialised) SetPtzSpeedIndexSource(nullptr);
}

bool TPtzControlDlg::OnInitDialog() {
    if (m_initialised) return true;
    m_initialised = true;
    const PtzPanelLayout layout = ReadPtzPanelLayout(SkinFile(QStringLiteral("vista\\PTZ8_config.ini")));
    m_speedList = new QComboBox(this);
    m_speedList->setObjectName(QStringLiteral("speed"));
    // The 80 extra pixels last only when the file gives no height: otherwise the resize below
    // brings the box back to the file's own height.
    m_speedList->setGeometry(layout.speedList.adjusted(0, 0, 0, kDropDownExtra));
    // A combo box draws itself at its own height; the rectangle's extra height is its open list.
    if (layout.speedList.height() > 0) m_speedList->resize(m_speedList->width(), layout.speedList.height());
    // The simple height is kept apart because ShowExtendedPanel overwrites the current one and
    // ShowSimplePanel has to restore it.
    m_expandedHeight = m_simpleHeight = layout.expandedHeight;
    m_advancedHeight = layout.advancedHeight;
    for (int i = 1; i <= kSpeedCount; ++i) m_speedList->addItem(QString::asprintf("%d", i));
    // Position 1 is the entry "2", which PtzSpeedOfIndex turns into speed 20.
    m_speedList->setCurrentIndex(kSpeedStartIndex);
    SetPtzSpeedIndexSource([list = m_speedList] { return list->currentIndex(); });
    CreateButtons();
    for (const PanelLabel& label : kLabels) {
        CColorStatic* text = CColorStatic::Create(this, QString::fromLatin1(label.text), RGBRef(255, 255, 255));
        text->setObjectName(QString::number(label.controlId));
        text->setGeometry(label.rect);
        // The step label stays left-aligned beside the speed list; the others are centred between
        // their pair of buttons.
        if (label.controlId != 16167) text->setAlignment(Qt::AlignCenter);
    }
    m_extended.OnInitDialog();
    return true;
}

void TPtzControlDlg::CreateButtons() {
    for (const PtzButton& entry : PtzPanelButtons()) {
        auto* button = new CPngButton(this);
        button->setObjectName(QString::number(entry.controlId));
        button->setGeometry(entry.rect);
        button->LoadImage(SkinFile(QString::fromLatin1(entry.image)));
        button->setGeometry(entry.rect);  // the table's size holds whatever the picture's
        m_buttons[entry.controlId] = button;
        // The centre button acts on a full click and gets no filter or name, so pressing it never
        // starts or stops a movement.
        if (entry.controlId == kPtzCentreButton) {
            connect(button, &QPushButton::clicked, this, &TPtzControlDlg::ShowExtendedPanel);
            continue;
        }
        // The filter receives only the watched object, so the map is keyed by the button to find
        // its name again.
        m_commandNames[button] = QString::fromLatin1(entry.name);
        button->installEventFilter(this);
    }
}

CPngButton* TPtzControlDlg::Button(int controlId) const {
    const auto found = m_buttons.find(controlId);
    return found == m_buttons.end() ? nullptr : found->second;
}

bool TPtzControlDlg::eventFilter(QObject* watched, QEvent* e) {
    // A double click's second press arrives as MouseButtonDblClick and starts nothing; its
    // release still stops. The button goes on to show its pressed and released states.
    const auto name = m_commandNames.find(watched);
    if (name != m_commandNames.end()) {
        // Only the left button counts, for press and release alike, so a right click neither
        // starts nor stops a movement.
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            StartPtz(name->second);
        else if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            StopPtz();
    }
    // The event is passed on rather than consumed; returning true here would keep the button from
    // showing that it is pressed.
    return QWidget::eventFilter(watched, e);
}

// Each failed condition returns silently: no right, no channel in the selected window, a link
// state other than 1, or a name without a command. With the list at "4", position 3, the command
// goes out with speed 40.
void TPtzControlDlg::StartPtz(const QString& buttonName) {
    if (!LiveViewUserHasRight(kPtzRight)) return;  // the release tells the operator
    CIDevice* channel = SelectedWindowChannel();
    if (!channel || channel->GetLinkState() != 1) return;
    const int command = PtzCommandOfButton(buttonName);
    if (command == 0) return;
    channel->PTZCommand(command, PtzSpeedOfIndex(m_speedList ? m_speedList->currentIndex() : kSpeedStartIndex),
                        kPtzStartAction);
}

// ui-text-ids: 10616, 10292
void TPtzControlDlg::StopPtz() {
    // The message comes at the release because a dialog opened during the press would take the
    // mouse while the button is still held down.
    if (!LiveViewUserHasRight(kPtzRight)) {
        MyMessageBox(GetLangText(10616), GetLangText(10292), MB_OK, this).DoModal();
        return;
    }
    // Whatever the press started: one stop ends every movement. The link state is not asked, so
    // a channel that linked while the button was held still stops.
    if (CIDevice* channel = SelectedWindowChannel()) channel->PTZCommand(1, 0, 0);
}

// The new height and the shown flag are set before Relayout, which sizes the section from the one
// while the resize handler tests the other. The signal goes out last, when the size is final.
void TPtzControlDlg::ShowExtendedPanel() {
    if (m_speedList) m_speedList->hide();
    m_expandedHeight = m_advancedHeight;
    m_extendedShown = true;
    Relayout();
    m_extended.show();
    m_extended.raise();
    emit arrangeSections(kPtzSectionNumber);
}

// Undoes ShowExtendedPanel in full: the speed list returns, the height goes back to the simple
// one, and cleared flag stops later resizes from moving the hidden panel.
void TPtzControlDlg::ShowSimplePanel() {
    m_extended.hide();
    if (m_speedList) m_speedList->show();
    m_expandedHeight = m_simpleHeight;
    m_extendedShown = false;
    Relayout();
    emit arrangeSections(kPtzSectionNumber);
}

// Resizing to an unchanged size sends no resize event, so the extended panel is placed here
// explicitly as well. The corner point is inclusive: a section 200 by 300 leaves it 197 by 260.
void TPtzControlDlg::Relayout() {
    resize(width(), m_expandedHeight);
    m_extended.setGeometry(QRect(kExtendedOrigin, QPoint(width() - 1, m_expandedHeight - 1)));
}

bool TPtzControlDlg::event(QEvent* e) {
    // Covers resizes that come from outside, such as a new width, while the extended panel is
    // open.
    if (e->type() == QEvent::Resize && m_extendedShown)
        m_extended.setGeometry(QRect(kExtendedOrigin, QPoint(width() - 1, height() - 1)));
    // Posted messages are tried first; what is not one of them goes on to Qt's own handling.
    return DispatchMsgEvent(this, e) || QWidget::event(e);
}

// The request to return to the simple form arrives as a message; other messages are ignored, and
// the result is 0 either way.
LPARAM TPtzControlDlg::OnMessage(const MsgEvent& msg) {
    if (msg.message() == WM_PTZ_SIMPLE_PANEL) ShowSimplePanel();
    return 0;
}

void TPtzControlDlg::mouseReleaseEvent(QMouseEvent* e) {
    // Only a left release within the header strip folds or unfolds the section; below it the click
    // has no effect here.
    if (e->button() == Qt::LeftButton && e->position().y() < kHeaderHeight) {
        m_expanded = !m_expanded;
        emit arrangeSections(kPtzSectionNumber);
    }
    QWidget::mouseReleaseEvent(e);
}

// ui-text-ids: 11219
void TPtzControlDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& picture = Background();
    // The picture is copied unscaled from its top left corner, cut to the panel's present size, so
    // a taller form simply uncovers more of it.
    if (!picture.isNull()) painter.drawImage(QPoint(0, 0), picture, QRect(QPoint(0, 0), size()));
    else painter.fillRect(rect(), QColor(0x1F, 0x26, 0x30));  // nothing to copy: a plain ground
    painter.setPen(Qt::white);
    DrawCaption(painter, *this, SectionHeaderBox(width()), Qt::AlignLeft | Qt::AlignTop, SectionHeaderFont(), GetLangText(11219));
}
