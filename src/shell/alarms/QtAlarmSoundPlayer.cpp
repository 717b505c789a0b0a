#include "shell/alarms/QtAlarmSoundPlayer.h"

#include "platform/Drives.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtMultimedia/QSoundEffect>

QtAlarmSoundPlayer::QtAlarmSoundPlayer() : m_context(std::make_unique<QObject>()) {}

QtAlarmSoundPlayer::~QtAlarmSoundPlayer() {
    m_context.reset();
    if (m_effect) m_effect->stop();
}

void QtAlarmSoundPlayer::Play(const std::string& file) {
    QMetaObject::invokeMethod(m_context.get(), [this, file] { PlayNow(file); }, Qt::QueuedConnection);
}

void QtAlarmSoundPlayer::Stop() {
    QMetaObject::invokeMethod(m_context.get(), [this] { StopNow(); }, Qt::QueuedConnection);
}

void QtAlarmSoundPlayer::PlayNow(const std::string& file) {
    if (!m_effect) m_effect = std::make_unique<QSoundEffect>();
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(ToNativePath(QString::fromStdString(file))));
    m_effect->setLoopCount(QSoundEffect::Infinite);
    m_effect->play();
}

void QtAlarmSoundPlayer::StopNow() {
    if (m_effect) m_effect->stop();
}
