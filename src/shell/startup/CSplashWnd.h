#pragma once
// The splash window: the product picture with the title and the version, faded in over 1.2 s
// while the main frame builds itself, gone half a second after it is fully shown or at the
// first key or mouse-button press (a key typed into a text field goes to the field, a click
// beside the splash to the control it was aimed at). The fade
// is painted (the picture over black with a rising opacity), so it needs no compositor.
#include <QtCore/QBasicTimer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 1200;
    static constexpr int kFadeStepMs = 50;
    static constexpr int kHoldMs = 500;

    static void EnableSplash(bool enable);
    static bool IsEnabled();
    // Shows the splash over the parent when enabled and none is showing.
    static void ShowSplash(QWidget* parent);
    // For every input event of the program: a key or mouse-button press hides the splash. A key
    // is swallowed (true), except one typed into a text field, which reaches the field and leaves
    // the splash up; a mouse-button press is swallowed only when it was aimed at the splash, and
    // otherwise goes on to the control it was aimed at.
    static bool HideOnInput(QObject* target, QEvent* event);
    static CSplashWnd* Current();
    static void HideSplash();

    // The version text from "Verinfo.ini" beside the program ([data] Version).
    static QString ReadVersionText();

    double FadeLevel() const { return m_fade; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    explicit CSplashWnd(QWidget* parent);
    // Whether an event's target is the splash window or a part of it.
    static bool IsOnSplash(QObject* target);
    ~CSplashWnd() override;

    QImage m_picture;
    QString m_version;
    double m_fade = 0.0;
    QBasicTimer m_fadeTimer;
    QBasicTimer m_holdTimer;
};
