#pragma once
// The video area of a preview window: the stream's pictures, the state text centred while the
// link is being set up, and the "Rec" mark over the picture while the channel records: red once
// its file has pictures, amber while the recording still waits for its camera. All of it is
// painted on the user-interface thread.
#include "platform/VideoSurface.h"

#include <functional>

class PreviewSurface : public VideoSurface {
    Q_OBJECT
public:
    explicit PreviewSurface(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    enum class RecordMark { None, Waiting, Recording };
    // Asked at each paint which mark shows (what the channel's recording does).
    void SetRecordMarkSource(std::function<RecordMark()> source) { m_recordMark = std::move(source); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    std::function<RecordMark()> m_recordMark;
};

// The rectangle of the "Rec" mark in an area: 60..20 pixels from the right, 10..40 from the top.
QRect RecordMarkRect(const QRect& area);
