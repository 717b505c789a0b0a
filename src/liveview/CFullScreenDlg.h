#pragma once
// The frameless top-level window the preview grid moves into for full-screen mode: it covers
// the primary screen, is filled with its own colour and paints nothing else. Closing it from the
// window manager and Enter do nothing; Escape asks the grid to leave full screen.
#include <QtWidgets/QWidget>
#include <functional>

class CFullScreenDlg : public QWidget {
    Q_OBJECT
public:
    explicit CFullScreenDlg(QWidget* parent = nullptr);

    // Covers the primary screen and shows over `owner` (the window the grid leaves); true when it
    // is shown.
    bool Show(QWidget* owner);
    void SetEscapeHandler(std::function<void()> handler) { m_onEscape = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    std::function<void()> m_onEscape;
};
