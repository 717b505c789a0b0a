/*
 * Play makes the file copy on the calling thread and then queues only the copy's path to the
 * thread of m_context, where PlayNow and StopNow touch the effect. Both kinds of call go through
 * the same context, so a Stop after a Play also takes effect after it. A failed copy goes to
 * Refuse instead.
 */
#include "shell/alarms/QtAlarmSoundPlayer.h"

#include "foundation/TextTable.h"
#include "platform/Drives.h"
#include "platform/Trace.h"
#include "shell/frame/FrameNotice.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtMultimedia/QSoundEffect>

namespace {

constexpr int kSoundFileRefused = 12634;

// ui-text-ids: 12634
void TellInFrame(const QString& file, const QString& why) {
    ShowFrameNotice(0, GetLangText(kSoundFileRefused).arg(file, why), QString());
}

}  // namespace

QtAlarmSoundPlayer::QtAlarmSoundPlayer(Tell tell)
    : m_tell(tell ? std::move(tell) : Tell(&TellInFrame)), m_context(std::make_unique<QObject>()) {}

QtAlarmSoundPlayer::~QtAlarmSoundPlayer() {
    // The context goes first: the queued lambdas capture this and must not run once the members
    // are being torn down.
    m_context.reset();
    if (m_effect) m_effect->stop();
}

void QtAlarmSoundPlayer::Play(const std::string& file) {
    const QString path = ToNativePath(QString::fromStdString(file));
    QString why;
    const QString copy = m_copies.CopyOf(path, &why);
    if (copy.isEmpty()) {
        // When the conversion leaves no path, the name as received is reported, so the message
        // still says which file was meant.
        Refuse(path.isEmpty() ? QString::fromStdString(file) : path, why);
        return;
    }
    QMetaObject::invokeMethod(m_context.get(), [this, copy] { PlayNow(copy); }, Qt::QueuedConnection);
}

void QtAlarmSoundPlayer::Stop() {
    QMetaObject::invokeMethod(m_context.get(), [this] { StopNow(); }, Qt::QueuedConnection);
}

void QtAlarmSoundPlayer::Refuse(const QString& file, const QString& why) {
    // An alarm that comes again names the same file: the operator hears of it once.
    if (!m_refused.insert(file).second) return;
    VTRACE("alarm sound %s not played: %s", qUtf8Printable(file), qUtf8Printable(why));
    QMetaObject::invokeMethod(m_context.get(), [this, file, why] { m_tell(file, why); }, Qt::QueuedConnection);
}

void QtAlarmSoundPlayer::PlayNow(const QString& copy) {
    if (!m_effect) m_effect = std::make_unique<QSoundEffect>();
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(copy));
    // The sound repeats until StopNow, the next PlayNow or the destructor ends it.
    m_effect->setLoopCount(QSoundEffect::Infinite);
    m_effect->play();
}

void QtAlarmSoundPlayer::StopNow() {
    if (m_effect) m_effect->stop();
}
