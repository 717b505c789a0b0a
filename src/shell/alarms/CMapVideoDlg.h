#pragma once
// A floating, resizable window that shows one channel live: the alarm video pop-up (and the
// video of an e-map pin). Four of them exist for the whole run, hidden until AlarmVideoPopups
// opens one; closing hides the window again for the next opening. The window knows the shown
// channel by its run-time identifier and finds the registry's object when it needs it: the
// stream is the channel's, which the window holds through the channel as any window does, and a
// deleted channel is simply not found.
#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <functional>

class CIDevice;
class VideoSurface;

class CMapVideoDlg : public QWidget {
    Q_OBJECT
public:
    // The window's size at creation (its dialog template, 295 x 187 dialog units).
    static constexpr int kWidth = 442;
    static constexpr int kHeight = 304;

    explicit CMapVideoDlg(int index, QWidget* parent = nullptr);
    ~CMapVideoDlg() override;

    int Index() const { return m_index; }
    // True while the window shows a channel.
    bool IsInUse() const { return m_inUse; }
    void SetInUse(bool inUse) { m_inUse = inUse; }
    // The channel last shown, from the registry; null once it was deleted or before any.
    CIDevice* Channel() const;
    uint32_t ChannelId() const { return m_channelId; }
    const QByteArray& ChannelKey() const { return m_channelKey; }
    void SetChannel(uint32_t uniqueId, const QByteArray& treeKey);
    VideoSurface* VideoArea() const { return m_video; }

    // Runs when the window is closed (close box or CloseAlarmPopup): ends the stream of the
    // window's channel. The window then hides and is free again.
    void SetCloseHandler(std::function<void(CMapVideoDlg&)> handler) { m_onClose = std::move(handler); }
    void OnClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_index;
    bool m_inUse = false;
    uint32_t m_channelId = 0;
    QByteArray m_channelKey;
    VideoSurface* m_video = nullptr;
    std::function<void(CMapVideoDlg&)> m_onClose;
    QPointer<QWidget> m_scroller;  // the last middle-button scroller, gone once it ends
};
