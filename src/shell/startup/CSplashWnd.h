#pragma once
// The splash window: the product picture with the title and the version, faded in over 1.2 s
// while the main frame builds itself, gone half a second after it is fully shown or at the
// first key or mouse-button press (a key typed into a text field goes to the field). The fade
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
    // For every input event of the program: a key or mouse-button press hides the splash and is
    // swallowed (true), wherever it was aimed, except a key typed into a text field, which
    // reaches the field and leaves the splash up.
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
    ~CSplashWnd() override;

    QImage m_picture;
    QString m_version;
    double m_fade = 0.0;
    QBasicTimer m_fadeTimer;
    QBasicTimer m_holdTimer;
};
