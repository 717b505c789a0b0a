#pragma once
// The video colour dialog: brightness, contrast, saturation and hue of the picture of the channel
// that plays in the grid's selected window, one bitmap slider each. It reads the four values when
// it opens, sends all four whenever a slider is let go (or moved by a key), and asks for the
// defaults with its button. Enter and Escape do not close it; its close box does.
#include "platform/Messages.h"

#include <QtWidgets/QDialog>
#include <array>

class CBitmapSlider;
class CPngButton;
class CShowStaic;

class CVideoSetDlg : public QDialog, public MessageTarget {
    Q_OBJECT
public:
    static constexpr int kStartPos = 32;   // before anything is read
    static constexpr int kUnreadPos = 128;  // the device did not answer: the neutral value
    static constexpr int kDefaultButton = 1064;
    // Sliders top to bottom: brightness, contrast, saturation, hue.
    static constexpr std::array<int, 4> kSliderIds{1197, 1051, 1054, 1057};

    explicit CVideoSetDlg(QWidget* parent = nullptr);

    CBitmapSlider* Slider(int row) const { return m_sliders[row]; }
    CShowStaic* Icon(int row) const { return m_icons[row]; }
    CPngButton* DefaultButton() const { return m_default; }
    bool IsLoaded() const { return m_loaded; }

    void OnLoadVideoColor();
    void OnApplyVideoColor();
    void OnDefaultColor();

    LPARAM OnMessage(const MsgEvent& msg) override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    std::array<CBitmapSlider*, 4> m_sliders{};
    std::array<CShowStaic*, 4> m_icons{};
    CPngButton* m_default = nullptr;
    bool m_loaded = false;
};
