/*
 * Fits captions into their boxes, draws them, and keeps the whole text of cut ones for tool tips.
 * Each draw updates the tip of its box through a helper object that is a child of the owner window
 * and filters its events. Cut captions are also noted in one list shared by the whole process,
 * which grows until it is taken.
 */
#include "Style/PaintedCaption.h"

#include "Style/TextFit.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>
#include <utility>
#include <vector>

namespace {

QStringList& CutCaptions() {
    static QStringList cut;
    return cut;
}

// Answers tool-tip requests over the cut captions of one window; a request elsewhere goes on to
// the window as before.
class CaptionToolTips : public QObject {
public:
    explicit CaptionToolTips(QWidget& owner) : QObject(&owner) {
        setObjectName(QStringLiteral("_vantrel_captionToolTips"));
        owner.installEventFilter(this);
    }

    // Finds the window's helper or creates it, so a window has one filter however many captions it
    // paints. The class has no Q_OBJECT, so qobject_cast could not tell it apart; the window owns
    // it as its child.
    static CaptionToolTips& Of(QWidget& owner) {
        for (QObject* child : owner.children())
            if (auto* tips = dynamic_cast<CaptionToolTips*>(child)) return *tips;
        return *new CaptionToolTips(owner);
    }

    // Boxes are the keys: a new text replaces the one held for an equal box, and an empty text
    // just removes it.
    void Set(const QRect& box, const QString& wholeText) {
        std::erase_if(m_texts, [&box](const BoxText& tip) { return tip.first == box; });
        if (!wholeText.isEmpty()) m_texts.emplace_back(box, wholeText);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        for (const auto& [box, text] : m_texts) {
            if (!box.contains(help->pos())) continue;
            QToolTip::showText(help->globalPos(), text, static_cast<QWidget*>(watched), box);
            return true;
        }
        // Not consumed, so the window's own tool tip can still appear outside the cut captions.
        return false;
    }

private:
    using BoxText = std::pair<QRect, QString>;
    std::vector<BoxText> m_texts;
};

}  // namespace

CaptionFit FitCaption(const QFont& font, const QString& text, int width) {
    CaptionFit fit{FontFittingWidth(font, text, width), text, false};
    const QFontMetrics metrics(fit.font);
    // The fitted font may still be too wide, so the text is measured again with it before cutting.
    if (metrics.horizontalAdvance(text) > width) {
        fit.shown = metrics.elidedText(text, Qt::ElideRight, width);
        fit.cut = true;
    }
    return fit;
}

bool DrawCaption(QPainter& painter, QWidget& owner, const QRect& box, int flags, const QFont& font,
                 const QString& text) {
    const CaptionFit fit = FitCaption(font, text, box.width());
    painter.save();
    painter.setFont(fit.font);
    painter.drawText(box, flags | Qt::TextSingleLine, fit.shown);
    painter.restore();
    // The helper is created only at the first cut. Once it exists, captions that fit are passed on
    // too, so that a box whose text fits again loses its old tip.
    if (fit.cut || owner.findChild<QObject*>(QStringLiteral("_vantrel_captionToolTips"), Qt::FindDirectChildrenOnly))
        CaptionToolTips::Of(owner).Set(box, fit.cut ? text : QString());
    if (fit.cut) {
        const QString entry = QStringLiteral("%1 '%2' cut to '%3'").arg(QLatin1String(owner.metaObject()->className()), text, fit.shown);
        // A repaint draws the same caption again; the check keeps it from being listed twice.
        if (!CutCaptions().contains(entry)) CutCaptions() << entry;
    }
    return fit.cut;
}

// QRect's corner points are inclusive: a section 200 wide gives x 42 to 191 and y 11 to 39, which
// is 150 x 29.
QRect SectionHeaderBox(int sectionWidth) { return QRect(QPoint(42, 11), QPoint(sectionWidth - 9, 39)); }

QFont SectionHeaderFont() {
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(9);
    return font;
}

QStringList TakeCutCaptions() { return std::exchange(CutCaptions(), {}); }
