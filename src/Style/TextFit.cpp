#include "Style/TextFit.h"

#include "Style/CPngButton.h"

#include <QtCore/QPointer>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <algorithm>
#include <functional>
#include <optional>

int RoomToTheRight(const QRect& place, const std::vector<QRect>& siblings, int parentWidth, int gap) {
    int right = parentWidth - 1 - gap;
    for (const QRect& other : siblings) {
        const bool sharesRows = other.top() <= place.bottom() && other.bottom() >= place.top();
        if (sharesRows && other.left() > place.left()) right = std::min(right, other.left() - 1 - gap);
        // A frame drawn around the control (a group's box) is a wall too: its line on the right.
        if (other.contains(place) && other != place) right = std::min(right, other.right() - 1 - gap);
    }
    return std::max(right, place.right());
}

int RoomBelow(const QRect& place, const std::vector<QRect>& siblings, int parentHeight, int gap) {
    int bottom = parentHeight - 1 - gap;
    for (const QRect& other : siblings) {
        const bool sharesColumns = other.left() <= place.right() && other.right() >= place.left();
        if (sharesColumns && other.top() > place.top()) bottom = std::min(bottom, other.top() - 1 - gap);
        if (other.contains(place) && other != place) bottom = std::min(bottom, other.bottom() - 1 - gap);
    }
    return std::max(bottom, place.bottom());
}

QFont FontFittingWidth(const QFont& font, const QString& text, int width) {
    const int original = QFontInfo(font).pixelSize();
    QFont sized = font;
    for (int size = original; size >= SmallestFittingPixelSize(original); --size) {
        sized.setPixelSize(size);
        if (QFontMetrics(sized).horizontalAdvance(text) <= width) break;
    }
    return sized;
}

void FitComboEntries(QComboBox& combo, const QFont& ownFont, int indent) {
    combo.ensurePolished();  // the style sheet's padding narrows the field
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    QString longest;
    const QFontMetrics own(ownFont);
    for (int i = 0; i < combo.count(); ++i)
        if (own.horizontalAdvance(combo.itemText(i)) > own.horizontalAdvance(longest)) longest = combo.itemText(i);
    combo.setFont(FontFittingWidth(ownFont, longest, field.width() - indent - 2));
}

void WidenLabelColumn(const std::vector<std::pair<QLabel*, QWidget*>>& rows, int gap) {
    int columnRight = 0;
    for (const auto& [label, field] : rows) {
        const int need = QFontMetrics(label->font()).horizontalAdvance(label->text()) + 2 * label->margin() + 2;
        columnRight = std::max(columnRight, label->x() + std::max(label->width(), need));
    }
    for (const auto& [label, field] : rows) {
        const QRect place = field->geometry();
        const int left = std::min(std::max(place.left(), columnRight + gap), place.right() - place.width() / 2);
        field->setGeometry(QRect(QPoint(left, place.top()), place.bottomRight()));
        // A field that could not give up enough keeps the label off it (the label's text is then
        // fitted into what is left).
        label->resize(std::min(columnRight, left - gap) - label->x(), label->height());
    }
}

QRect TextInkRect(const QFont& font, const QRect& area, int flags, const QString& text) {
    const QFontMetrics fm(font);
    const QRect box = fm.boundingRect(area, flags, text);
    int inkAscent = 0, inkDescent = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRect tight = fm.tightBoundingRect(line);
        inkAscent = std::max(inkAscent, -tight.top());
        inkDescent = std::max(inkDescent, tight.bottom());
    }
    return QRect(QPoint(box.left(), box.top() + fm.ascent() - inkAscent),
                 QPoint(box.right(), box.bottom() - fm.descent() + inkDescent));
}

QRect TextRoomRect(const QFont& font, const QRect& area, int flags, const QString& text) {
    const QRect room = TextInkRect(font, area, flags, text).adjusted(1, 1, -1, -1);
    const QFontMetrics fm(font);
    const QRect lines = fm.boundingRect(area, flags, text);
    // The line boxes come rounded outwards at both ends: one line may read two pixels taller.
    if (2 * lines.height() < 3 * fm.lineSpacing()) return room;
    return QRect(QPoint(room.left(), lines.top()), QPoint(room.right(), lines.bottom()));
}

int SmallestFittingPixelSize(int pixelSize) { return std::max(9, (pixelSize * 3 + 3) / 4); }

QString WithNarrowSidePadding(const QString& styleSheet) {
    const QString narrow = QStringLiteral("padding-left: 2px; padding-right: 2px;");
    const QString sheet = styleSheet.trimmed();
    if (sheet.isEmpty()) return narrow;
    // A sheet of rules takes the padding as one more rule, a sheet of bare declarations as two more.
    const QString added = sheet.contains(QLatin1Char('{')) ? QStringLiteral(" QPushButton { %1 }").arg(narrow)
                          : sheet.endsWith(QLatin1Char(';')) ? QLatin1Char(' ') + narrow
                                                             : QStringLiteral("; ") + narrow;
    return sheet.endsWith(added.trimmed()) ? sheet : sheet + added;
}

namespace {

QString WithoutMnemonic(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

bool InLayout(const QLayout* layout, const QWidget* widget) {
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || InLayout(item->layout(), widget)) return true;
    }
    return false;
}

// One control's text as it draws it: the text, the font, and where it goes for a given size.
struct TextPlace {
    QString text;
    std::function<QFont()> font;
    std::function<void(const QFont&)> setFont;
    std::function<QRect()> area;  // in the control's coordinates, at its current size
    std::function<int()> flags;
    // Gives the control back a font it had, taking it from its window again when it did before.
    std::function<void(const QFont&, bool ownFont)> restoreFont;
};

// The font a control draws its text in, and whether it was set on the control itself (a font
// taken from the window follows the window's).
struct FontChoice {
    QFont font;
    bool own = false;
    bool operator==(const FontChoice&) const = default;
};

// What the fitting may change on a control.
struct FitLook {
    QString text;
    FontChoice font;
    QRect geometry;  // none for a control a layout places
    bool wordWrap = false;
    int alignment = 0;
    QString styleSheet;
    int minimumWidth = 0;
    std::vector<int> sections;  // a list header's column widths
    bool operator==(const FitLook&) const = default;
};

// A control the fitting changed keeps, until the fitting changes it no more, its own look (before
// any fitting, or as its window set it since) and the look the last pass left. Each pass starts
// from its own look again, so the fitting of an unchanged control changes nothing however often
// its window shows, and a new text (another language) is fitted from the control's own place,
// font and style rather than from those the last text was given.
struct FitMemory {
    FitLook own, left;
};
constexpr char kFitMemory[] = "_vantrel_textFitMemory";

FitLook LookOf(QWidget* w, const TextPlace& t, bool laidOut) {
    FitLook look;
    look.text = t.text;
    look.font = {t.font(), w->testAttribute(Qt::WA_SetFont)};
    if (!laidOut) look.geometry = w->geometry();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        look.wordWrap = label->wordWrap();
        look.alignment = int(label->alignment());
    }
    look.styleSheet = w->styleSheet();
    look.minimumWidth = w->minimumWidth();
    if (auto* header = qobject_cast<QHeaderView*>(w))
        for (int i = 0; i < header->count(); ++i) look.sections.push_back(header->sectionSize(i));
    return look;
}

// One part of a control's look at the start of a pass: what the last pass set and nobody changed
// since goes back to the control's own; what its window changed since becomes its own.
template <class T, class Set>
void PutBackOrAdopt(T& own, const T& left, const T& now, Set set) {
    if (now != left)
        own = now;
    else if (own != now)
        set(own);
}

// Puts the control's own look back for a new pass and returns it; nothing when the control is
// exactly as the last pass left it, which a new pass would not change.
std::optional<FitLook> StartFromOwnLook(QWidget* w, const TextPlace& t, bool laidOut) {
    const FitLook now = LookOf(w, t, laidOut);
    const QVariant remembered = w->property(kFitMemory);
    if (!remembered.isValid()) return now;
    auto [own, left] = remembered.value<FitMemory>();
    if (now == left) return std::nullopt;
    own.text = now.text;
    // The style sheet first: setting one may give the control its window's font again.
    PutBackOrAdopt(own.styleSheet, left.styleSheet, now.styleSheet, [w](const QString& s) { w->setStyleSheet(s); });
    PutBackOrAdopt(own.font, left.font, now.font, [&t](const FontChoice& f) { t.restoreFont(f.font, f.own); });
    PutBackOrAdopt(own.geometry, left.geometry, now.geometry, [w](const QRect& r) { w->setGeometry(r); });
    if (auto* label = qobject_cast<QLabel*>(w)) {
        PutBackOrAdopt(own.wordWrap, left.wordWrap, now.wordWrap, [label](bool wrap) { label->setWordWrap(wrap); });
        PutBackOrAdopt(own.alignment, left.alignment, now.alignment,
                       [label](int a) { label->setAlignment(Qt::Alignment(a)); });
    }
    PutBackOrAdopt(own.minimumWidth, left.minimumWidth, now.minimumWidth, [w](int m) { w->setMinimumWidth(m); });
    if (auto* header = qobject_cast<QHeaderView*>(w))
        PutBackOrAdopt(own.sections, left.sections, now.sections, [header](const std::vector<int>& widths) {
            for (int i = 0; i < header->count() && i < int(widths.size()); ++i) header->resizeSection(i, widths[i]);
        });
    // A control in a layout is measured where the layout puts it with its own look.
    if (laidOut && w->parentWidget()->layout()) w->parentWidget()->layout()->activate();
    return own;
}

void RememberOwnLook(QWidget* w, const FitLook& own, const FitLook& left) {
    w->setProperty(kFitMemory, left == own ? QVariant() : QVariant::fromValue(FitMemory{own, left}));
}

// One pass of `fit` on a control, from its own look.
void FitFromOwnLook(QWidget* w, const TextPlace& t, bool laidOut, const std::function<void(const FitLook& own)>& fit) {
    const std::optional<FitLook> own = StartFromOwnLook(w, t, laidOut);
    if (!own) return;
    fit(*own);
    RememberOwnLook(w, *own, LookOf(w, t, laidOut));
}

// Buttons and check boxes cut their text off at their text area (a styled button's padding);
// labels and skinned buttons at their edge.
bool ClipsToArea(const QWidget* w) { return qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const CPngButton*>(w); }

bool Fits(QWidget* w, const TextPlace& t) {
    return (ClipsToArea(w) ? t.area() : w->rect()).contains(TextRoomRect(t.font(), t.area(), t.flags(), t.text));
}

std::vector<QRect> SiblingPlaces(QWidget* w) {
    std::vector<QRect> places;
    if (!w->parentWidget()) return places;
    for (QWidget* other : w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != w && other->isVisibleTo(w->parentWidget()) && !other->isWindow()) places.push_back(other->geometry());
    return places;
}

void Widen(QWidget* w, const TextPlace& t, bool canWiden) {
    if (!canWiden || Fits(w, t) || !w->parentWidget()) return;
    const int right = RoomToTheRight(w->geometry(), SiblingPlaces(w), w->parentWidget()->width());
    const int widest = right - w->x() + 1;
    // The narrowest width that fits, up to the room there is.
    for (int width = w->width() + 1; width <= widest; ++width) {
        w->resize(width, w->height());
        const QRect ink = TextInkRect(t.font(), t.area(), t.flags(), t.text);
        const QRect clip = ClipsToArea(w) ? t.area() : w->rect();
        if (ink.left() >= clip.left() - 1 && ink.right() <= clip.right() + 1) return;
    }
}

void WrapLabel(QLabel* label, const TextPlace& t) {
    if (Fits(label, t) || !label->parentWidget()) return;
    const QRect before = label->geometry();
    const Qt::Alignment alignment = label->alignment();
    const bool wrapped = label->wordWrap();
    label->setWordWrap(true);
    if (alignment & Qt::AlignVCenter) label->setAlignment((alignment & ~Qt::AlignVCenter) | Qt::AlignTop);
    const int bottom = RoomBelow(before, SiblingPlaces(label), label->parentWidget()->height());
    for (int height = before.height(); label->y() + height - 1 <= bottom; ++height) {
        label->resize(before.width(), height);
        if (Fits(label, t)) return;
    }
    label->setGeometry(before);
    label->setAlignment(alignment);
    label->setWordWrap(wrapped);
}

int PixelSize(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height() * 3 / 4; }

// A label tries each smaller size on one line, then on two below it where there is room. The
// sizes go down from the control's own font, never from one an earlier pass gave it.
void Shrink(QWidget* w, const TextPlace& t, const QFont& ownFont) {
    if (Fits(w, t)) return;
    QFont font = ownFont;
    const int original = PixelSize(font);
    for (int size = original - 1; size >= SmallestFittingPixelSize(original); --size) {
        font.setPixelSize(size);
        t.setFont(font);
        if (Fits(w, t)) return;
        if (auto* label = qobject_cast<QLabel*>(w)) WrapLabel(label, t);
        if (Fits(w, t)) return;
    }
}

// A styled push button gives up most of its side padding before its font shrinks; the rest of
// its own style stays (a padding already narrower stays too).
void NarrowPadding(QPushButton* button, const TextPlace& t) {
    if (Fits(button, t) || qobject_cast<CPngButton*>(button)) return;
    const QString before = button->styleSheet();
    const int room = t.area().width();
    button->setStyleSheet(WithNarrowSidePadding(before));
    if (t.area().width() < room) button->setStyleSheet(before);
}

void FitPlace(QWidget* w, const TextPlace& t, bool canWiden, const FitLook& own) {
    if (t.text.trimmed().isEmpty() || Fits(w, t)) return;
    Widen(w, t, canWiden);
    if (auto* label = qobject_cast<QLabel*>(w)) WrapLabel(label, t);
    if (auto* push = qobject_cast<QPushButton*>(w)) NarrowPadding(push, t);
    Shrink(w, t, own.font.font);
}

// What a header section needs for its caption at the header's font.
int SectionNeed(const QHeaderView* header, const QFontMetrics& fm, int logical) {
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QString text = header->model()->headerData(logical, header->orientation()).toString();
    int need = fm.horizontalAdvance(text) + 2 * margin + 2;
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
        need += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    return need;
}

// Columns whose captions are cut get the width they need, taken from the room the list has to
// spare; where the captions cannot all fit the list's width, the header's font shrinks first.
void FitHeader(QHeaderView* header, const QFont& ownFont) {
    if (!header->model() || header->orientation() != Qt::Horizontal || header->count() == 0) return;
    const int room = header->viewport()->width();
    const auto needs = [header](const QFont& font) {
        std::vector<int> need(header->count(), 0);
        const QFontMetrics fm(font);
        for (int i = 0; i < header->count(); ++i)
            if (!header->isSectionHidden(i)) need[i] = SectionNeed(header, fm, i);
        return need;
    };
    const auto total = [header](const std::vector<int>& need) {
        int sum = 0;
        for (int i = 0; i < header->count(); ++i)
            if (!header->isSectionHidden(i)) sum += std::max(need[i], header->sectionSize(i));
        return sum;
    };
    std::vector<int> need = needs(ownFont);
    bool cut = false;
    for (int i = 0; i < header->count(); ++i) cut = cut || need[i] > header->sectionSize(i);
    if (!cut) return;
    QFont font = ownFont;
    const int original = PixelSize(font);
    for (int size = original - 1; total(need) > room && size >= SmallestFittingPixelSize(original); --size) {
        font.setPixelSize(size);
        need = needs(font);
    }
    if (font != header->font()) header->setFont(font);
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i) && need[i] > header->sectionSize(i)) header->resizeSection(i, need[i]);
}

// Gives a control back the font it had. One that took its window's font takes it again, unless a
// style sheet on it or its window keeps it from inheriting: then it gets the same font as its own.
void RestoreFont(QWidget* w, const QFont& font, bool ownFont) {
    if (!ownFont) {
        w->setFont(QFont());
        if (w->font() == font) return;
    }
    QFont exact = font;
    exact.setResolveMask(QFont::AllPropertiesResolved);
    w->setFont(exact);
}

TextPlace WidgetFontPlace(QWidget* w, QString text, std::function<QRect()> area, std::function<int()> flags) {
    return {std::move(text),
            [w] { return w->font(); },
            [w](const QFont& f) { w->setFont(f); },
            std::move(area),
            std::move(flags),
            [w](const QFont& f, bool ownFont) { RestoreFont(w, f, ownFont); }};
}

template <QStyle::SubElement Contents>
TextPlace IndicatorButtonPlace(QAbstractButton* b) {
    return WidgetFontPlace(
        b, WithoutMnemonic(b->text()),
        [b] {
            QStyleOptionButton option;
            option.initFrom(b);
            option.text = b->text();
            return b->style()->subElementRect(Contents, &option, b);
        },
        [] { return int(Qt::AlignLeft | Qt::AlignVCenter); });
}

bool ShowsPlainText(const QLabel* label) {
    return !label->text().isEmpty() && label->pixmap().isNull() && label->textFormat() != Qt::RichText &&
           !(label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

void FitLabel(QLabel* label, bool laidOut) {
    const TextPlace t = WidgetFontPlace(
        label, label->text(), [label] { return label->contentsRect(); },
        [label] { return int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0); });
    FitFromOwnLook(label, t, laidOut, [&](const FitLook& own) {
        if (!ShowsPlainText(label)) return;
        if (laidOut) {
            if (!Fits(label, t)) label->setWordWrap(true);
            return;
        }
        FitPlace(label, t, true, own);
    });
}

void FitButton(QAbstractButton* button, bool laidOut) {
    if (auto* png = qobject_cast<CPngButton*>(button)) {
        const auto setSize = [png](const QFont& f) { png->SetCaptionPixelSize(f.pixelSize()); };
        const TextPlace t{png->Caption().text,
                          [png] { return png->Caption().font; },
                          setSize,
                          [png] { return png->Caption().area; },
                          [png] { return png->Caption().flags; },
                          [setSize](const QFont& f, bool) { setSize(f); }};
        // The picture does not grow with the button.
        FitFromOwnLook(png, t, false, [&](const FitLook& own) {
            if (!t.text.isEmpty()) FitPlace(png, t, false, own);
        });
        return;
    }
    TextPlace t;
    if (auto* box = qobject_cast<QCheckBox*>(button))
        t = IndicatorButtonPlace<QStyle::SE_CheckBoxContents>(box);
    else if (auto* radio = qobject_cast<QRadioButton*>(button))
        t = IndicatorButtonPlace<QStyle::SE_RadioButtonContents>(radio);
    else if (auto* push = qobject_cast<QPushButton*>(button))
        t = WidgetFontPlace(
            push, WithoutMnemonic(push->text()),
            [push] {
                QStyleOptionButton option;
                option.initFrom(push);
                option.text = push->text();
                return push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            },
            [] { return int(Qt::AlignCenter); });
    else
        return;
    FitFromOwnLook(button, t, laidOut, [&](const FitLook& own) {
        if (!laidOut) {
            FitPlace(button, t, true, own);
        } else if (!Fits(button, t)) {
            const int textWidth = TextInkRect(t.font(), t.area(), t.flags(), t.text).width();
            button->setMinimumWidth(button->width() + textWidth - t.area().width() + 4);
        }
    });
}

// A list header's captions, fitted in the header's font.
void FitHeaderCaptions(QHeaderView* header) {
    if (!header->model() || header->orientation() != Qt::Horizontal) return;  // rows are not captions
    QStringList captions;
    for (int i = 0; i < header->count(); ++i)
        captions << header->model()->headerData(i, header->orientation()).toString();
    const TextPlace t = WidgetFontPlace(header, captions.join(QLatin1Char('\n')), {}, {});
    FitFromOwnLook(header, t, true, [header](const FitLook& own) { FitHeader(header, own.font.font); });  // its view places it
}

}  // namespace

namespace {
void FitOne(QWidget* w) {
    const bool laidOut = w->parentWidget() && InLayout(w->parentWidget()->layout(), w);
    if (auto* label = qobject_cast<QLabel*>(w))
        FitLabel(label, laidOut);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        FitButton(button, laidOut);
    else if (auto* header = qobject_cast<QHeaderView*>(w))
        FitHeaderCaptions(header);
}
}  // namespace

void FitTextsToWidgets(QWidget* window) {
    if (!window->isWindow() && window->isVisible()) FitOne(window);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow()) continue;
        FitOne(w);
    }
}

namespace {

// Runs the fitting after a window's or a page's own show handling, which often sets its texts
// and places. The shows of one pass are gathered; a widget inside another shown one is fitted
// with it, once.
class ShownWindowFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() && widget->findChildren<QWidget*>().isEmpty()) return false;  // fitted with its parent
        if (m_pending.empty())
            QMetaObject::invokeMethod(this, [this] { FitPending(); }, Qt::QueuedConnection);
        m_pending.push_back(widget);
        return false;
    }

private:
    void FitPending() {
        std::vector<QPointer<QWidget>> pending;
        pending.swap(m_pending);
        const auto isPending = [&](QWidget* w) {
            return std::any_of(pending.begin(), pending.end(), [w](const QPointer<QWidget>& p) { return p == w; });
        };
        for (const QPointer<QWidget>& widget : pending) {
            if (!widget || !widget->isVisible()) continue;
            bool inside = false;
            for (QWidget* up = widget->parentWidget(); up && !inside; up = up->parentWidget()) inside = isPending(up);
            if (!inside) FitTextsToWidgets(widget);
        }
    }

    std::vector<QPointer<QWidget>> m_pending;
};

}  // namespace

namespace {
QPointer<ShownWindowFitter>& Fitter() {
    static QPointer<ShownWindowFitter> fitter;
    return fitter;
}
}  // namespace

void FitTextsOfEveryShownWindow(QApplication& app) {
    if (Fitter()) return;
    Fitter() = new ShownWindowFitter(&app);
    app.installEventFilter(Fitter());
}

void StopFittingTexts(QApplication& app) {
    if (!Fitter()) return;
    app.removeEventFilter(Fitter());
    delete Fitter();
}
