#pragma once
// The play bar's time line: a bitmap slider with the library's own pictures. While the thumb is
// dragged it posts WM_SLIDER_POS_CHANGING, on release over another position WM_SLIDER_POS_CHANGED,
// after each key WM_SLIDER_POS_CHANGED, and on hover WM_SLIDER_HOVER_POS (wParam the control
// identifier, lParam the position). A release where the press put the thumb posts nothing.
#include "platform/Messages.h"
#include "playback/PlayBarLogic.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace quaylet {

constexpr unsigned WM_SLIDER_HOVER_POS = WM_USER + 9427;

class CKVMediaSlider : public QWidget {
    Q_OBJECT
public:
    explicit CKVMediaSlider(QWidget* parent = nullptr, int controlId = 1006);

    int ControlId() const { return m_controlId; }
    void SetRange(int minimum, int maximum);
    int GetRangeMax() const { return m_max; }
    void SetPos(int position);
    int GetPos() const { return m_pos; }
    void SetMargins(int left, int right, int top);
    void Enable(bool enable) { m_enabled = enable; update(); }
    bool IsDragging() const { return m_dragging; }
    MediaTrack Track() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MoveStep(int mouseX);
    void Post(unsigned message, int position);

    int m_controlId;
    int m_min = 0, m_max = 100, m_pos = 0;
    int m_page = 20;
    int m_marginLeft = 0, m_marginRight = 0, m_marginTop = 0;
    int m_grabOffset = 0;
    int m_pressPos = 0;  // the position when the button went down
    bool m_enabled = true;
    bool m_dragging = false;
    QImage m_channel, m_activeChannel, m_thumb, m_activeThumb;
};

}  // namespace quaylet
