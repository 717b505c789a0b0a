#pragma once
// The started program as an operator has it in front of them: the main frame shown normal at
// 1280 x 800 with its view, and its orderly end (close, then the application's last steps).
#include "e2e/StartupFixture.h"
#include "liveview/CVideoMngDlg.h"
#include "shell/frame/TChildView.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <functional>
#include <memory>

// Runs act on the user-interface thread every 20 ms until it returns true; it also runs inside
// the modal loops an operator's click opens (dialogs, menus). The timer rests while act runs: an
// act that waits in an event loop of its own is not entered a second time.
inline void WhenShown(std::function<bool()> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        timer->stop();
        if (act())
            timer->deleteLater();
        else
            timer->start(20);
    });
    timer->start(20);
}

class ShownProgramFixture : public StartupFixture {
protected:
    void TearDown() override {
        Close();
        StartupFixture::TearDown();
    }

    // Leaves app null (a failed assertion) when the start-up did not reach the main frame.
    // beforeFirstEvents runs once the frame is made, before its event loop first runs (and so
    // before anything the start-up posted, such as the saved layout's restore). The command line
    // leaves the splash out unless a test asks for it.
    void StartShown(AppSeams seams, const std::function<void()>& beforeFirstEvents = {},
                    const QStringList& commandLine = {"vantrel", "--nosplash"}) {
        ClearEndedLoops();
        app = std::make_unique<CVantrelApp>(std::move(seams));
        ASSERT_TRUE(app->InitInstance(commandLine));
        frame = app->GetMainWnd();
        ASSERT_TRUE(frame);
        view = frame->View();
        if (beforeFirstEvents) beforeFirstEvents();
        frame->showNormal();
        frame->resize(1280, 800);
        QApplication::processEvents();
    }

    void Close() {
        if (app && app->GetMainWnd() && !app->GetMainWnd()->IsDestroyed()) app->GetMainWnd()->close();
        if (app) app->ExitInstance();
        app.reset();
        frame = nullptr;
        view = nullptr;
    }

    CVideoMngDlg& Grid() { return view->Grid(); }

    std::unique_ptr<CVantrelApp> app;
    CMainFrame* frame = nullptr;
    TChildView* view = nullptr;
};
