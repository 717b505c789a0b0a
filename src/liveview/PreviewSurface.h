#pragma once
// The video area of a preview window: the stream's pictures, the state text centred while the
// link is being set up, and the red "Rec" mark over the picture while the channel records. All
// of it is painted on the user-interface thread.
#include "platform/VideoSurface.h"

#include <functional>

class PreviewSurface : public VideoSurface {
    Q_OBJECT
public:
    explicit PreviewSurface(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    // Asked at each paint whether the mark shows (the channel's record stream records).
    void SetRecordMarkSource(std::function<bool()> source) { m_recordMark = std::move(source); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    std::function<bool()> m_recordMark;
};

// The rectangle of the "Rec" mark in an area: 60..20 pixels from the right, 10..40 from the top.
QRect RecordMarkRect(const QRect& area);
