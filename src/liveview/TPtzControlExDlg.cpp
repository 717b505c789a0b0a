/*
 * Builds the extended camera panel at fixed pixel positions and turns a click on one of its
 * buttons into one PTZ command. OnInitDialog creates the controls and files the lists and buttons
 * by control id. A click then goes through OnButton, which gets the code, speed and parameter from
 * CommandOf, checks the user's right and hands the command to the selected window's channel. The
 * operator's choices are stored nowhere but in the widgets: CommandOf reads them at the moment of
 * the click. The back button sends no command; it posts a message to the parent.
 */
#include "liveview/TPtzControlExDlg.h"

#include "Style/CColorStatic.h"
#include "Style/CPngButton.h"
#include "Style/SkinPaths.h"
#include "devices/CIDevice.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "liveview/LiveViewHooks.h"
#include "liveview/PtzPanelTable.h"
#include "platform/Messages.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>

namespace {

constexpr unsigned kPtzRight = 0x200;
constexpr COLORREF kWhite = RGBRef(255, 255, 255);
// The lists end before the third button column, which shares the cruise dwell row.
constexpr int kLabelX = 5, kListX = 82, kListWidth = 58, kRowHeight = 22;
constexpr int kButtonWidth = 64;
// Columns start 69 pixels apart, so the 64-pixel buttons leave a gap of 5: the first covers x 5 to
// 68 and the second starts at 74.
constexpr int kButtonX[3] = {5, 74, 143};
// Separator lines between the groups and above the back button.
constexpr int kSeparators[] = {58, 118, 178, 318};

// Captions shrink from the panel's 12-pixel font to fit their control, never below 9 pixels.
constexpr int kCaptionPixels = 12, kSmallestCaptionPixels = 9;

// The font the owner-drawn buttons paint with.
QFont ButtonFont(int pixelSize) {
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(pixelSize);
    return font;
}

// The space `text` takes in `font` within `width`, broken at word ends where it must be.
QRect WrappedTextRect(const QFont& font, int width, const QString& text) {
    // The height of 1000 only gives the text room to wrap downwards; the result is the space
    // really used. It comes out wider than `width` when a single word does not fit, because breaks
    // fall only between words.
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, text);
}

// `font` at the largest pixel size at which `text` fits `room`: on one line, or with `lines`
// above 1 on up to that many lines broken at word ends.
QFont FittedFont(QFont font, const QString& text, QSize room, int lines = 1) {
    // `lines` only chooses the test. At 1 the width alone counts; above 1 the wrapped text must
    // fit both the width and the height of `room`, so it is the height that limits the number of
    // lines.
    font.setPixelSize(FittingCaptionSize(kCaptionPixels, kSmallestCaptionPixels, [&](int size) {
        QFont sized = font;
        sized.setPixelSize(size);
        if (lines == 1) return QFontMetrics(sized).horizontalAdvance(text) <= room.width();
        const QRect used = WrappedTextRect(sized, room.width(), text);
        return used.width() <= room.width() && used.height() <= room.height();
    }));
    return font;
}

QRect ListRect(int y) { return {kListX, y, kListWidth, kRowHeight}; }
QRect LabelRect(int y) { return {kLabelX, y, kListX - kLabelX - 2, kRowHeight}; }
QRect ButtonRect(int column, int y) { return {kButtonX[column], y, kButtonWidth, kRowHeight}; }

}  // namespace

// Only the background is loaded here. Until OnInitDialog runs, the maps are empty and both radio
// pointers null, so List, Button and Direction return null.
TPtzControlExDlg::TPtzControlExDlg(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TPtzControlExDlg"));
    m_background.load(SkinFile(QStringLiteral("vista\\right_normal_en.png")));
}

// ui-text-ids: 10969, 10989, 10136, 10990, 11076, 10584, 11078, 11129, 11081, 11077, 11079, 11080, 11133, 11130, 11131, 11132
void TPtzControlExDlg::OnInitDialog() {
    // A second call would lay a second set of widgets over the first and overwrite the map
    // entries.
    if (m_initialised) return;
    m_initialised = true;
    // The y values have to agree with kSeparators: the preset buttons at 30 end at 30 + 22 = 52,
    // above the line at 58.
    AddLabel(10969, LabelRect(4));
    AddList(kPresetList, "%d", 1, 255, ListRect(4));
    AddButton(kSetPreset, 10989, ButtonRect(0, 30));
    AddButton(kDeletePreset, 10136, ButtonRect(1, 30));
    AddButton(kGotoPreset, 10990, ButtonRect(2, 30));

    AddLabel(11076, LabelRect(64));
    AddList(kPatternList, "%d", 1, 4, ListRect(64));
    AddButton(kPatternRecord, 10989, ButtonRect(0, 90));
    AddButton(kPatternSave, 10584, ButtonRect(1, 90));
    AddButton(kPatternRun, 10990, ButtonRect(2, 90));

    AddLabel(11078, LabelRect(124));
    AddList(kCruiseList, "%d", 1, 4, ListRect(124));
    AddLabel(11129, LabelRect(150));
    // The range starts at 0, so the list index equals the seconds shown and CommandOf can use the
    // index as the dwell time.
    AddList(kCruiseDwellList, "%d s", 0, 60, ListRect(150));
    AddButton(kCruiseStart, 11081, ButtonRect(2, 150));

    AddLabel(11077, LabelRect(184));
    AddList(kAreaList, "%d", 1, 4, ListRect(184));
    AddButton(kAreaStart, 11079, ButtonRect(0, 210));
    AddButton(kAreaEnd, 11080, ButtonRect(1, 210));
    AddButton(kAreaRun, 10990, ButtonRect(2, 210));
    AddLabel(11129, LabelRect(238));
    AddList(kAreaDwellList, "%d s", 0, 7, ListRect(238));
    AddLabel(11133, LabelRect(264));
    // The speeds 1 to 8 have the indexes 0 to 7, and CommandOf passes the index: a shown 3 goes to
    // PtzAreaScanWord as 2.
    AddList(kSpeedList, "%d", 1, 8, ListRect(264));
    AddLabel(11130, LabelRect(290));
    // The style's own indicator is dark on the dark panel: a white ring, filled in the skin's blue
    // when chosen, shows the two directions as a choice.
    const QString radioStyle = QStringLiteral(
        "QRadioButton { color: white; background: transparent; }"
        "QRadioButton::indicator { width: 10px; height: 10px; border: 1px solid white; border-radius: 6px;"
        " background: transparent; }"
        "QRadioButton::indicator:checked { background: #0086DF; }");
    m_first = new QRadioButton(GetLangText(11131), this);
    m_second = new QRadioButton(GetLangText(11132), this);
    m_first->setObjectName(QString::number(kFirstDirection));
    m_second->setObjectName(QString::number(kSecondDirection));
    m_first->setGeometry(kListX, 290, 66, kRowHeight);
    m_second->setGeometry(kListX + 68, 290, 66, kRowHeight);
    for (QRadioButton* radio : {m_first, m_second}) {
        // The style sheet goes on before the measuring, because it sets the indicator's size. The
        // caption gets what the indicator, the spacing and 2 spare pixels leave of the 66.
        radio->setStyleSheet(radioStyle);
        const int indicator = radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) +
                              radio->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio);
        radio->setFont(FittedFont(radio->font(), radio->text(), QSize(radio->width() - indicator - 2, kRowHeight)));
    }
    // Radio buttons with the same parent exclude each other in Qt, so from here on one of the two
    // is chosen, and CommandOf needs to ask only m_first.
    m_first->setChecked(true);

    // Not made by AddButton, since it has its own image, no caption and a click that must not
    // reach OnButton. It is still filed in m_buttons so that Button(kBack) finds it.
    auto* back = new CPngButton(this);
    back->setObjectName(QString::number(kBack));
    back->move(92, 324);
    back->LoadImage(SkinFile(QStringLiteral("vista\\up.png")));
    m_buttons[kBack] = back;
    connect(back, &QPushButton::clicked, this, [this] { PostMsg(parentWidget(), WM_PTZ_SIMPLE_PANEL, 0, 0); });
}

// Fills the list with `first` to `last`, both included, so index i shows first + i: index 4 of the
// preset list shows 5. `format` must take exactly one int.
QComboBox* TPtzControlExDlg::AddList(int controlId, const char* format, int first, int last, const QRect& rect) {
    auto* list = new QComboBox(this);
    list->setObjectName(QString::number(controlId));
    list->setGeometry(rect);
    for (int i = first; i <= last; ++i) list->addItem(QString::asprintf(format, i));
    list->setCurrentIndex(0);
    m_lists[controlId] = list;
    return list;
}

CPngButton* TPtzControlExDlg::AddButton(int controlId, int textCode, const QRect& rect) {
    auto* button = new CPngButton(this);
    button->setObjectName(QString::number(controlId));
    button->move(rect.topLeft());
    button->LoadImage(SkinFile(QStringLiteral("vista\\an.png")));
    // The full rectangle is set after the image is loaded, so `rect` has the last word on the
    // button's size.
    button->setGeometry(rect);
    const QString caption = GetLangText(textCode);
    // The inset reduces the room for the text: of 64 pixels, kSetPreset keeps 64 - 10 - 2 = 52 and
    // the other buttons keep 57.
    const int captionX = controlId == kSetPreset ? 10 : 5;
    // Two words that do not fit side by side share the button on two lines.
    const QSize room(rect.width() - captionX - 2, rect.height());
    const QFont font = FittedFont(ButtonFont(kCaptionPixels), caption, room, 2);
    // Measured again at the chosen size to centre the caption: text 16 pixels high starts at (22 -
    // 16) / 2 = 3. Taller text than the button starts at 0, not above it.
    const QRect used = WrappedTextRect(font, room.width(), caption);
    button->SetButtonText(captionX, qMax(0, (rect.height() - used.height()) / 2), DT_LEFT | DT_WORDBREAK, caption,
                          kWhite, font.pixelSize(), false);
    // Even the smallest size may cut a long caption: then the whole text is the button's tip.
    if (used.width() > room.width() || used.height() > room.height()) button->SetToolTipText(caption, true);
    connect(button, &QPushButton::clicked, this, [this, controlId] { OnButton(controlId); });
    m_buttons[controlId] = button;
    return button;
}

void TPtzControlExDlg::AddLabel(int textCode, const QRect& rect) {
    CColorStatic* label = CColorStatic::Create(this, GetLangText(textCode), kWhite);
    label->setGeometry(rect);
    label->setWordWrap(true);
    label->setFont(FittedFont(label->font(), label->text(), rect.size(), 2));
}

QComboBox* TPtzControlExDlg::List(int controlId) const {
    const auto found = m_lists.find(controlId);
    return found == m_lists.end() ? nullptr : found->second;
}

QRadioButton* TPtzControlExDlg::Direction(int controlId) const {
    return controlId == kFirstDirection ? m_first : controlId == kSecondDirection ? m_second : nullptr;
}

CPngButton* TPtzControlExDlg::Button(int controlId) const {
    const auto found = m_buttons.find(controlId);
    return found == m_buttons.end() ? nullptr : found->second;
}

// A list with no current item has index -1; that case and a list not yet created both count as the
// first entry.
int TPtzControlExDlg::Index(int listId) const {
    const QComboBox* list = List(listId);
    return list ? qMax(0, list->currentIndex()) : 0;
}

// With 5 chosen in the lists, a preset goes out as 5 and a pattern as 4. An id without a case,
// kBack included, gives code 0, which OnButton takes as nothing to send.
TPtzControlExDlg::Command TPtzControlExDlg::CommandOf(int buttonId) const {
    // Preset numbers go out 1-based; pattern, area and cruise numbers 0-based.
    switch (buttonId) {
    case kSetPreset: return {17, 0, Index(kPresetList) + 1};
    case kDeletePreset: return {16, 0, Index(kPresetList) + 1};
    case kGotoPreset: return {15, 0, Index(kPresetList) + 1};
    case kPatternRecord: return {20, 0, Index(kPatternList)};
    case kPatternSave: return {21, 0, Index(kPatternList)};
    case kPatternRun: return {22, 0, Index(kPatternList)};
    case kAreaStart: return {23, 0, Index(kAreaList)};
    case kAreaEnd: return {24, 0, Index(kAreaList)};
    case kAreaRun: {
        const bool first = m_first && m_first->isChecked();
        // Dwell time, speed and direction are packed into the one speed argument, which leaves the
        // parameter free for the area number.
        return {25, PtzAreaScanWord(Index(kAreaDwellList), Index(kSpeedList), first), Index(kAreaList)};
    }
    // The dwell time travels in the speed argument.
    case kCruiseStart: return {26, Index(kCruiseDwellList), Index(kCruiseList)};
    default: return {};
    }
}

// ui-text-ids: 10616, 10292
void TPtzControlExDlg::OnButton(int buttonId) {
    const Command command = CommandOf(buttonId);
    if (command.code == 0) return;
    // The same PTZ right as the simple panel's buttons.
    if (!LiveViewUserHasRight(kPtzRight)) {
        MyMessageBox(GetLangText(10616), GetLangText(10292), MB_OK, this).DoModal();
        return;
    }
    if (CIDevice* channel = SelectedWindowChannel()) channel->PTZCommand(command.code, command.speed, command.parameter);
}

void TPtzControlExDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The image is stretched to the panel; if its file could not be loaded, only the separators
    // are drawn.
    if (!m_background.isNull()) painter.drawImage(rect(), m_background);
    painter.setPen(QColor(0x5A, 0x6B, 0x80));
    for (int y : kSeparators) painter.drawLine(4, y, width() - 5, y);
}
