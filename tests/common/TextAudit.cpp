/*
 * Audits a window's texts for contrast, for room and for distance from a frame, and returns one
 * readable line per fault, so an empty list means none was found. The public functions gather
 * widgets with findChildren and pass over those that Shown() rejects; a window that is not visible
 * therefore yields no faults at all. Contrast is taken from two renderings, one with the text
 * blanked for a moment, while the other audits compare measured text sizes with the rectangles the
 * style or the widget hands out. The window must be laid out before a call, since geometry is read
 * as it stands.
 */
#include "TextAudit.h"

#include "Style/CColorSelectComboBox.h"
#include "Style/CPngButton.h"
#include "Style/CheckBoxHeader.h"
#include "Style/TextFit.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeView>
#include <QtGui/QHelpEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// Each component is taken from 0..255 to 0..1 and its sRGB curve undone before the weighted sum.
// The weights add up to 1, so black gives 0 and white 1; alpha is ignored.
double RelativeLuminance(QRgb colour) {
    const auto linear = [](int component) {
        const double c = component / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

// The order of the arguments does not matter, as the lighter one always goes on top: equal colours
// give 1, black and white 1.05 / 0.05 = 21.
double ContrastRatio(QRgb a, QRgb b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

QString Describe(const QWidget* w, const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString name = w->objectName().isEmpty() ? QString() : QLatin1Char('#') + w->objectName();
    return QStringLiteral("%1%2 '%3'").arg(QLatin1String(w->metaObject()->className()), name, shown);
}

// Whether widgets stacked above the widget or above any of its parents cover it wholly (a panel
// shown over a part of another).
bool Covered(const QWidget* w, const QWidget* window) {
    QRegion left(w->rect());
    QPoint offset(0, 0);  // from w to the current level's coordinates
    for (const QWidget* at = w; at && at != window && !left.isEmpty(); at = at->parentWidget()) {
        offset += at->pos();
        const QObjectList& siblings = at->parentWidget()->children();
        // Qt paints children in list order, so only siblings after this one lie above it. Their
        // geometry is in the parent's coordinates and goes back to w's by the offset: with w at
        // (10,5) in a panel at (100,50), the second round has offset (110,55), and a sibling of
        // the panel at that point lands on w's corner.
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(at)) + 1; i < siblings.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(siblings.at(i));
            if (above && above->isVisible() && !above->isWindow()) left -= above->geometry().translated(-offset);
        }
    }
    return left.isEmpty();
}

// Whether its parents cut the widget away wholly (a control of a collapsed accordion section).
bool ClippedAway(const QWidget* w, const QWidget* window) {
    // The rectangle shrinks to what each parent leaves of it on the way up. A section of height 0
    // leaves nothing of its controls, so they count as cut away, while a control cut only in part
    // does not.
    QRect inParent = w->rect();
    for (const QWidget* at = w; at && at != window && at->parentWidget(); at = at->parentWidget()) {
        inParent = inParent.translated(at->pos()) & at->parentWidget()->rect();
        if (inParent.isEmpty()) return true;
    }
    return false;
}

// Visible in the window, not cut away by its parents and not wholly covered by another widget.
bool Shown(const QWidget* w, const QWidget* window) {
    // findChildren also finds what sits in child dialogs and pop-ups; the window() comparison
    // drops these. It must come before the two walks, as Covered takes for granted that every
    // level below the window has a parent.
    return w->isVisible() && w->window() == window->window() && !ClippedAway(w, window) && !Covered(w, window);
}

// The text a widget shows and the part of it that holds the text; empty text for widgets the
// audits do not read (pictures, empty captions).
struct ShownText {
    QString text;
    QRect area;  // widget coordinates
};

ShownText LabelText(QLabel* label) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) return {};
    return {label->text(), label->contentsRect()};
}

template <class Button, QStyle::SubElement Contents>
ShownText IndicatorButtonText(Button* button) {
    if (button->text().isEmpty()) return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return {button->text(), button->style()->subElementRect(Contents, &option, button)};
}

QRect GroupTitleArea(QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

// Runs draw with the widget's text taken away, then puts it back; layouts are not run between,
// so nothing moves.
void WithoutText(QWidget* w, const std::function<void()>& draw) {
    // A widget of another kind falls through without draw being run. In TextsBelowContrast the
    // second picture would then stay null and InkContrast give 1.0, so a new kind of audited
    // widget needs a branch here too.
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QString text = label->text();
        label->setText(QString());
        draw();
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        const QString text = button->text();
        button->setText(QString());
        draw();
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        const QString text = box->title();
        box->setTitle(QString());
        draw();
        box->setTitle(text);
    }
}

// The contrast of the ink against what lies under it, from two renderings of the same area.
double InkContrast(const QImage& with, const QImage& without) {
    std::vector<std::pair<QRgb, QRgb>> changed;  // (drawn, under)
    double strongest = 1.0;
    QRgb ink = 0;
    for (int y = 0; y < with.height() && y < without.height(); ++y)
        for (int x = 0; x < with.width() && x < without.width(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            const double ratio = ContrastRatio(a, b);
            if (ratio < 1.5) continue;  // antialiasing fringe or unchanged
            changed.emplace_back(a, b);
            // The ink is the pixel that stands out most from its own background, that is the core
            // of a stroke and not its blended edge.
            if (ratio > strongest) strongest = ratio, ink = a;
        }
    // Text that differs from its ground by less than 1.5 everywhere leaves no changed pixel and
    // gets the lowest ratio there is, so it fails instead of passing as absent.
    if (changed.empty()) return 1.0;
    std::vector<double> ratios;
    ratios.reserve(changed.size());
    for (const auto& [drawn, under] : changed) ratios.push_back(ContrastRatio(ink, under));
    std::sort(ratios.begin(), ratios.end());
    // A low value and not the mean, so text that runs partly over a poor ground is caught, yet not
    // the very lowest, so a few odd pixels do not decide: of 200 sorted ratios index 20 is taken,
    // which leaves out the 20 lowest. Below ten pixels the index is 0, the lowest itself.
    return ratios[ratios.size() / 10];
}

}  // namespace

QStringList TextsBelowContrast(QWidget* window, double minimum) {
    QStringList faults;
    const auto audit = [&](QWidget* w, const ShownText& shown) {
        // Text of a control that cannot be used (disabled) is exempt, as the guidelines have it.
        if (shown.text.isEmpty() || !Shown(w, window) || !w->isEnabled()) return;
        const QRect area = QRect(w->mapTo(window, shown.area.topLeft()), shown.area.size()) & window->rect();
        if (area.isEmpty()) return;
        // The two pictures must cover the same area with nothing changed between them but the
        // text, as InkContrast compares them pixel by pixel.
        const QImage with = window->grab(area).toImage();
        QImage without;
        WithoutText(w, [&] { without = window->grab(area).toImage(); });
        const double ratio = InkContrast(with, without);
        if (ratio < minimum)
            faults << QStringLiteral("%1: contrast %2").arg(Describe(w, shown.text)).arg(ratio, 0, 'f', 2);
    };
    for (QLabel* label : window->findChildren<QLabel*>()) audit(label, LabelText(label));
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        audit(box, IndicatorButtonText<QCheckBox, QStyle::SE_CheckBoxContents>(box));
    for (QRadioButton* radio : window->findChildren<QRadioButton*>())
        audit(radio, IndicatorButtonText<QRadioButton, QStyle::SE_RadioButtonContents>(radio));
    for (QGroupBox* box : window->findChildren<QGroupBox*>())
        if (!box->title().isEmpty()) audit(box, {box->title(), GroupTitleArea(box)});
    return faults;
}

namespace {

QString WithoutMnemonic(QString text) {
    // A doubled ampersand stands for a real one and is parked as \x01 while the single ones go:
    // "Save && &Exit" becomes "Save \x01 &Exit", then "Save \x01 Exit", then "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// A text fits when the room it needs (TextRoomRect) lies inside the part of the widget that the
// control clips its text to, and inside every parent up to the window.
bool RoomFits(QWidget* w, const QWidget* window, const QRect& room, const QRect& clip) {
    QRect rect = room;
    if (!clip.contains(rect)) return false;
    // The first round tests the widget's own rectangle even if clip was wider, later ones each
    // parent's, the window's last. With w at x 180 in a panel 200 wide, a room of x 0..29 becomes
    // 180..209 and fails against 0..199.
    for (QWidget* at = w; at; at = at->parentWidget()) {
        if (!at->rect().contains(rect)) return false;
        if (at == window) break;
        rect.translate(at->pos());
    }
    return true;
}

QString Place(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// A visible sibling that the room a text needs runs into ("the hint runs over the tree"); frames
// that hold the whole control behind it do not count.
const QWidget* SiblingUnderText(const QWidget* w, const QRect& room) {
    if (!w->parentWidget()) return nullptr;
    // Siblings give their geometry in the parent's coordinates, so the room is moved there. Only
    // the part within the widget counts, as a widget does not paint outside itself.
    const QRect inParent = room.translated(w->pos()) & w->geometry();
    for (const QObject* child : w->parentWidget()->children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        if (!other || other == w || !other->isVisible() || other->isWindow()) continue;
        if (other->geometry().contains(w->geometry())) continue;
        QRect occupied = other->geometry();
        if (const auto* label = qobject_cast<const QLabel*>(other); label && label->pixmap().isNull()) {
            // A label takes only the room of its text (often less than its place).
            if (label->text().trimmed().isEmpty()) continue;
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            occupied = TextInkRect(label->font(), label->contentsRect(), flags, label->text()).translated(label->pos()) &
                       label->geometry();
        }
        if (occupied.intersects(inParent)) return other;
    }
    return nullptr;
}

// clipped: the control cuts its text off at the area (a styled button's padding), not at its edge.
void AuditDrawnText(QStringList& faults, QWidget* w, const QWidget* window, const QFont& font, const QRect& area,
                    int flags, const QString& text, bool clipped = false) {
    if (text.trimmed().isEmpty() || !Shown(w, window)) return;
    const QRect room = TextRoomRect(font, area, flags, text);
    if (!RoomFits(w, window, room, clipped ? area : w->rect())) {
        // The size after "has" is the whole widget's, also where a clipped text was held against
        // the smaller area.
        faults << QStringLiteral("%1 needs %2x%3, has %4x%5")
                      .arg(Describe(w, text))
                      .arg(room.width())
                      .arg(room.height())
                      .arg(w->width())
                      .arg(w->height());
        return;
    }
    if (const QWidget* other = SiblingUnderText(w, room))
        faults << QStringLiteral("%1 at %2 runs into %3 at %4")
                      .arg(Describe(w, text), Place(w->geometry()), QLatin1String(other->metaObject()->className()),
                           Place(other->geometry()));
}

void AuditLabel(QStringList& faults, QLabel* label, const QWidget* window) {
    const ShownText shown = LabelText(label);
    if (shown.text.isEmpty() || !Shown(label, window)) return;
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown.text))) {
        // Tags would be measured as letters, so rich text is laid out as a document instead. Such
        // labels are held against their own size only, not against parents or siblings.
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setHtml(shown.text);
        // The document's default margin would otherwise add to both sizes.
        doc.setDocumentMargin(0);
        if (label->wordWrap()) doc.setTextWidth(shown.area.width());
        const QSize need = doc.size().toSize();
        // One pixel is let go for rounding: a need of 101 still passes in an area 100 wide, 102
        // does not. Width is held against the contents, height against the whole label.
        if (need.width() > shown.area.width() + 1 || need.height() > label->height() + 1)
            faults << QStringLiteral("%1 needs %2x%3, has %4x%5")
                          .arg(Describe(label, doc.toPlainText()))
                          .arg(need.width())
                          .arg(need.height())
                          .arg(label->width())
                          .arg(label->height());
        return;
    }
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    AuditDrawnText(faults, label, window, label->font(), shown.area, flags, shown.text);
}

void AuditHeader(QStringList& faults, QHeaderView* header, const QWidget* window) {
    if (!Shown(header, window) || !header->model()) return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics fm(header->font());
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0) continue;
        const QString text = header->model()->headerData(logical, header->orientation()).toString();
        if (text.isEmpty()) continue;
        // Without a box, a caption 60 wide and a margin of 4 need 60 + 8 = 68; a sort mark of 16
        // makes that 68 + 16 + 4 = 88 for the sorted column.
        int need = fm.horizontalAdvance(text) + 2 * margin;
        // A header that draws a box before the first heading starts that heading further right.
        if (const auto* boxed = qobject_cast<const CheckBoxHeader*>(header)) need += boxed->TextIndent(logical);
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
            need += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
        // A column beyond the list's width is scrolled to; only a column narrower than its
        // caption cuts it.
        if (need > header->sectionSize(logical))
            faults << QStringLiteral("%1 header '%2' needs %3, has %4")
                          .arg(QLatin1String(header->parentWidget() ? header->parentWidget()->metaObject()->className()
                                                                    : header->metaObject()->className()),
                               text)
                          .arg(need)
                          .arg(header->sectionSize(logical));
    }
}

}  // namespace

QStringList TextsThatDoNotFit(QWidget* window) {
    QStringList faults;
    for (QLabel* label : window->findChildren<QLabel*>()) AuditLabel(faults, label, window);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // CPngButton comes first because it hands out its own caption font, area and flags, which
        // need not be those of the style. Buttons of a kind not named in this chain are left out.
        if (auto* png = qobject_cast<CPngButton*>(button)) {
            const CPngButton::CaptionLayout caption = png->Caption();
            AuditDrawnText(faults, png, window, caption.font, caption.area, caption.flags, caption.text);
        } else if (auto* box = qobject_cast<QCheckBox*>(button)) {
            const ShownText shown = IndicatorButtonText<QCheckBox, QStyle::SE_CheckBoxContents>(box);
            AuditDrawnText(faults, box, window, box->font(), shown.area, Qt::AlignLeft | Qt::AlignVCenter,
                           WithoutMnemonic(shown.text), true);
        } else if (auto* radio = qobject_cast<QRadioButton*>(button)) {
            const ShownText shown = IndicatorButtonText<QRadioButton, QStyle::SE_RadioButtonContents>(radio);
            AuditDrawnText(faults, radio, window, radio->font(), shown.area, Qt::AlignLeft | Qt::AlignVCenter,
                           WithoutMnemonic(shown.text), true);
        } else if (auto* push = qobject_cast<QPushButton*>(button)) {
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            const QRect area = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            AuditDrawnText(faults, push, window, push->font(), area, Qt::AlignCenter, WithoutMnemonic(push->text()), true);
        }
    }
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
        if (box->title().isEmpty()) continue;
        QRect area = GroupTitleArea(box);
        // Takes the title's full width where the style's label rectangle is narrower, so that a
        // title too long for the box is not measured in an area already cut to fit it.
        area.setWidth(std::max(area.width(), QFontMetrics(box->font()).horizontalAdvance(box->title())));
        AuditDrawnText(faults, box, window, box->font(), area, Qt::AlignLeft | Qt::AlignVCenter,
                       WithoutMnemonic(box->title()));
    }
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) AuditHeader(faults, header, window);
    return faults;
}

namespace {

// The option a view draws a row with, as its delegate fills it from the row's data.
class RowOptionReader : public QStyledItemDelegate {
public:
    // Derived from the delegate to reach initStyleOption(), which is protected.
    QStyleOptionViewItem Read(const QAbstractItemView* view, const QModelIndex& index) const {
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.font = view->font();
        option.fontMetrics = QFontMetrics(option.font);
        const QSize icons = view->iconSize();
        const int small = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        option.decorationSize = icons.isValid() ? icons : QSize(small, small);
        option.textElideMode = view->textElideMode();
        option.rect = view->visualRect(index);
        // Has to run last: it replaces the view's font with the one a row asks for, and it needs
        // the decoration size already set.
        initStyleOption(&option, index);
        return option;
    }
};

// The whole text the view shows as the pointer rests on the row, empty for none.
QString ToolTipOfRow(QAbstractItemView* view, const QRect& row) {
    const QPoint at = row.center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QToolTip::hideText();
    QCoreApplication::sendEvent(view->viewport(), &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown;
}

// Goes through the rows below parent and calls itself for each expanded branch of a tree, so
// closed branches are not read; other views are read at one level only.
void AuditRows(QStringList& faults, QAbstractItemView* view, const QWidget* window, const QModelIndex& parent) {
    const QAbstractItemModel* model = view->model();
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const RowOptionReader reader;
    // Qt's common style draws item text this far in from both sides of its rectangle: a frame
    // margin of 2 gives 3, which leaves 94 of 100.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            if (tree && tree->isColumnHidden(column)) continue;
            const QModelIndex index = model->index(row, column, parent);
            QStyleOptionViewItem option = reader.Read(view, index);
            if (option.text.isEmpty() || option.rect.isEmpty() || !view->viewport()->rect().intersects(option.rect))
                continue;
            const int room = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view).width() - 2 * margin;
            int need = 0;
            for (const QString& line : option.text.split(QLatin1Char('\n')))
                need = std::max(need, option.fontMetrics.horizontalAdvance(line));
            // A cut row is accepted if its tool tip shows exactly the full text. The tip is asked
            // for only when the text is too wide, which saves an event for each row that fits.
            if (need <= room || ToolTipOfRow(view, option.rect) == option.text) continue;
            faults << QStringLiteral("%1 row '%2' needs %3, has %4")
                          .arg(QLatin1String(view->metaObject()->className()), option.text)
                          .arg(need)
                          .arg(room);
        }
        // A tree takes a row's branch from its first column, so children and expansion are asked
        // there and not per cell.
        const QModelIndex first = model->index(row, 0, parent);
        if (tree && model->hasChildren(first) && tree->isExpanded(first)) AuditRows(faults, view, window, first);
    }
}

void AuditComboEntries(QStringList& faults, QComboBox* combo, const QWidget* window) {
    // Editable combo boxes are left to AuditFieldValue, which meets their inner line edit among
    // the window's children.
    if (combo->isEditable() || !Shown(combo, window)) return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    if (qobject_cast<CColorSelectComboBox*>(combo)) field = CColorSelectComboBox::EntryTextRect(field);
    const QFontMetrics fm(combo->font());
    // Every entry is measured, not only the current one, because each can be chosen and must then
    // fit the closed box.
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        int room = field.width() - 2;
        // An icon takes its width and a gap of 4: a field 100 wide with icons of 16 leaves 100 - 2
        // - 16 - 4 = 78 for the text.
        if (!combo->itemIcon(i).isNull()) room -= combo->iconSize().width() + 4;
        const int need = fm.horizontalAdvance(text);
        if (need > room)
            faults << QStringLiteral("%1 entry '%2' needs %3, has %4").arg(Describe(combo, QString()), text).arg(need).arg(room);
    }
}

// A field shows the end of a value wider than itself and hides its start ("?048" for 2048).
void AuditFieldValue(QStringList& faults, QLineEdit* field, const QWidget* window) {
    // displayText() is what is painted, so a password counts as its mask characters; a placeholder
    // is not judged, since the text is then empty.
    const QString shown = field->displayText();
    if (shown.isEmpty() || !Shown(field, window)) return;
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QMargins margins = field->textMargins();
    constexpr int kSideMargin = 2;  // the field keeps this beside its text on each side
    const int room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width() - margins.left() -
                     margins.right() - 2 * kSideMargin;
    const int need = QFontMetrics(field->font()).horizontalAdvance(shown);
    if (need > room) faults << QStringLiteral("%1 value '%2' needs %3, has %4").arg(Describe(field, QString()), shown).arg(need).arg(room);
}

}  // namespace

QStringList EntriesAndRowsThatDoNotFit(QWidget* window) {
    QStringList faults;
    for (QComboBox* combo : window->findChildren<QComboBox*>()) AuditComboEntries(faults, combo, window);
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) AuditFieldValue(faults, field, window);
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!view->model() || !Shown(view, window) || qobject_cast<QComboBox*>(view->parentWidget())) continue;
        if (view->window() != window->window()) continue;  // a drop-down's open list
        // A view can show just a part of its model, so the walk starts at the view's root and not
        // at the model's.
        AuditRows(faults, view, window, view->rootIndex());
        // Rows may be wide enough and still lose their start when the view stands scrolled to the
        // right, so the bar is checked apart.
        const QScrollBar* sideways = view->horizontalScrollBar();
        if (sideways->value() > sideways->minimum())
            faults << QStringLiteral("%1 scrolled sideways by %2").arg(QLatin1String(view->metaObject()->className())).arg(sideways->value());
    }
    return faults;
}

QStringList CaptionsTouchingTheirFrame(QWidget* window) {
    QStringList faults;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->frameShape() == QFrame::NoFrame || label->text().trimmed().isEmpty() || !Shown(label, window)) continue;
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect ink = TextInkRect(label->font(), label->contentsRect(), flags, label->text());
        const int line = label->frameWidth();
        // Two pixels beside the side lines, one below the top line (tall letters are allowed to
        // reach up towards it).
        const QRect clear = label->rect().adjusted(line + 2, line + 1, -line - 2, -line - 1);
        if (!clear.contains(ink)) faults << Describe(label, label->text()) + QStringLiteral(" touches its frame");
        // A control drawn over the box stays inside its lines.
        const QRect inside = label->geometry().adjusted(line, line, -line, -line);
        for (QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == label || !other->isVisible() || qobject_cast<QLabel*>(other)) continue;
            const QRect place = other->geometry();
            // Controls wholly outside the label pass. One that meets it must lie a pixel clear of
            // the line: with a label at x 10..109 and a line of 1, it has to stay within 12..107.
            if (place.intersects(label->geometry()) && !inside.adjusted(1, 1, -1, -1).contains(place))
                faults << QStringLiteral("%1 at %2 touches the frame of '%3'")
                              .arg(QLatin1String(other->metaObject()->className()), Place(place), label->text());
        }
    }
    return faults;
}
