/*
 * Builds the picture-colour controls and moves four values between them and the device. The
 * constructor ends with a first load through OnLoadVideoColor. A slider's change message is posted
 * on as an apply message, whose handler sends the four positions; the default button asks the
 * device for its defaults and, once accepted, loads again. No channel is kept: load, apply and
 * default look up the selected window's channel when they run. m_loaded tells whether the latest
 * load read the values, and the default button does nothing without it.
 */
#include "liveview/CVideoSetDlg.h"

#include "Style/CBitmapSlider.h"
#include "Style/CPngButton.h"
#include "Style/CShowStaic.h"
#include "Style/SkinPaths.h"
#include "devices/CIDevice.h"
#include "foundation/TextTable.h"
#include "liveview/PtzPanelTable.h"
#include "platform/Trace.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

namespace {

// The dialog template's 200 x 144 dialog units and its controls' places, in pixels.
constexpr QSize kClientSize(300, 234);
// Row r starts at y 10 + 29 * r, so the last slider covers 97 to 116 and ends above the button at
// 163.
constexpr int kSliderX = 86, kSliderTop = 10, kSliderStep = 29, kSliderWidth = 200, kSliderHeight = 20;
constexpr QRect kDefaultRect(99, 163, 116, 33);
constexpr int kMaxPos = 255;

// Indexed by slider row, so the table's order must stay that of kSliderIds and of the value
// arguments in GetShowParam and SetShowParam.
struct ColourIcon {
    const char* image;
    int tipCode;
};
// ui-text-ids: 10164, 10165, 10166, 10167
constexpr ColourIcon kIcons[4] = {{"Video_LightStatic.png", 10164},
                                {"Video_ConstrastStatic.png", 10165},
                                {"Video_SaturationStatic.png", 10166},
                                {"Video_HueStatic.png", 10167}};

bool IsLinked(CIDevice* channel) { return channel && channel->GetLinkState() == 1; }

}  // namespace

// ui-text-ids: 11010, 10143
CVideoSetDlg::CVideoSetDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CVideoSetDlg"));
    setWindowTitle(GetLangText(11010));
    setFixedSize(kClientSize);
    m_default = new CPngButton(this);
    m_default->setObjectName(QString::number(kDefaultButton));
    m_default->move(kDefaultRect.topLeft());
    m_default->LoadImage(SkinFile(QStringLiteral("Video_BtnBack.png")));
    m_default->setGeometry(kDefaultRect);
    m_default->SetButtonText(18, 8, 1, GetLangText(10143), RGBRef(255, 255, 255), 16, false);
    m_default->setAutoDefault(false);
    connect(m_default, &QPushButton::clicked, this, &CVideoSetDlg::OnDefaultColor);
    for (int row = 0; row < 4; ++row) {
        auto* slider = new CBitmapSlider(this, kSliderIds[row]);
        slider->setObjectName(QString::number(kSliderIds[row]));
        slider->setGeometry(kSliderX, kSliderTop + row * kSliderStep, kSliderWidth, kSliderHeight);
        slider->LoadChannelBitmaps(SkinFile(QStringLiteral("LightChannel.bmp")),
                                   SkinFile(QStringLiteral("ALightChannel.bmp")));
        slider->LoadThumbBitmaps(SkinFile(QStringLiteral("LightThumb.bmp")), QString(), QString(), true,
                                 RGBRef(255, 0, 255));
        slider->m_marginTop = 4;
        slider->SetRange(0, kMaxPos);
        // Remains on show when no linked channel is selected, because the load then returns
        // without moving the sliders.
        slider->SetPos(kStartPos);
        m_sliders[row] = slider;
        auto* icon = new CShowStaic(this);
        icon->SetImage(SkinFile(QString::fromLatin1(kIcons[row].image)), true, true, RGBRef(0, 134, 223));
        icon->setToolTip(GetLangText(kIcons[row].tipCode));
        m_icons[row] = icon;
    }
    // Runs after the loop because the filter reaches only children that exist by now; a control
    // created later needs its own installEventFilter call.
    for (QObject* child : children())
        if (child->isWidgetType()) child->installEventFilter(this);
    OnLoadVideoColor();
}

LPARAM CVideoSetDlg::OnMessage(const MsgEvent& msg) {
    switch (msg.message()) {
    // Posted, so the device call runs after the slider's notification has returned; the handler
    // reads the positions of that later moment.
    case WM_SLIDER_POS_CHANGED: PostMsg(this, WM_APPLY_VIDEO_COLOR); break;
    case WM_LOAD_VIDEO_COLOR: OnLoadVideoColor(); break;
    case WM_APPLY_VIDEO_COLOR: OnApplyVideoColor(); break;
    default: break;
    }
    return 0;
}

bool CVideoSetDlg::event(QEvent* e) { return DispatchMsgEvent(this, e) || QDialog::event(e); }

void CVideoSetDlg::OnLoadVideoColor() {
    // Cleared before the checks, so a missing link or a failed read leaves it false.
    m_loaded = false;
    CIDevice* channel = SelectedWindowChannel();
    if (!IsLinked(channel)) return;
    uint8_t values[4] = {0, 0, 0, 0};
    if (!channel->GetShowParam(&values[0], &values[1], &values[2], &values[3])) {
        for (CBitmapSlider* slider : m_sliders) slider->SetPos(kUnreadPos);
        return;
    }
    for (int row = 0; row < 4; ++row) m_sliders[row]->SetPos(values[row]);
    m_loaded = true;
}

void CVideoSetDlg::OnApplyVideoColor() {
    CIDevice* channel = SelectedWindowChannel();
    if (!IsLinked(channel)) return;
    // All four together, whichever slider moved.
    const int done = channel->SetShowParam(m_sliders[0]->GetPos(), m_sliders[1]->GetPos(), m_sliders[2]->GetPos(),
                                           m_sliders[3]->GetPos(), 0);
    if (!done) VTRACE("video colour: the device refused the setting");
}

void CVideoSetDlg::OnDefaultColor() {
    if (!m_loaded) return;
    CIDevice* channel = SelectedWindowChannel();
    if (!channel) return;
    // The final 1, where apply passes 0, requests the defaults. The reload shows what the device
    // then reports; if that read fails, the sliders go to 128 and this button stays idle until a
    // later load succeeds.
    if (channel->SetShowParam(0, 0, 0, 0, 1)) SendMsg(this, WM_LOAD_VIDEO_COLOR);
}

bool CVideoSetDlg::eventFilter(QObject* watched, QEvent* e) {
    // Neither key closes the dialog, wherever the focus is; only the close box does.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
    }
    return QDialog::eventFilter(watched, e);
}

// Covers presses that reach the dialog itself, where QDialog would reject on Escape and click a
// default button on Enter.
void CVideoSetDlg::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

void CVideoSetDlg::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (!m_icons[0]) return;
    // Each icon stands level with its own slider (fixed steps of 24 and 22 pixels drifted from
    // the sliders' 29, putting the hue icon beside the saturation slider); the brightness icon
    // is a little larger.
    const int x = 20;
    for (int row = 0; row < 4; ++row) {
        // For row 0 the slider spans y 10 to 29, its middle is 19, and the icon of 22 starts at 8.
        // Its x of 18 keeps it centred over the others: 18 + 11 equals 20 + 9.
        const int size = row == 0 ? 22 : 18;
        const int sliderMiddle = m_sliders[row]->geometry().center().y();
        m_icons[row]->setGeometry(row == 0 ? x - 2 : x, sliderMiddle - size / 2, size, size);
    }
}

void CVideoSetDlg::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0, 134, 223));
}
