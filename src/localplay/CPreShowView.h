#pragma once
// The captured-picture viewer's scrolling view: the picture fitted to the view, at its real size,
// or enlarged or reduced in steps. A double click closes the viewer; a left press does nothing.
#include "localplay/PreviewGeometry.h"

#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>

class CPreShowView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CPreShowView(QWidget* parent = nullptr);

    // Keeps the path (also for printing) and loads the file; false when it cannot be read.
    bool LoadPicture(const QString& path);
    const QString& PicturePath() const { return m_path; }
    QSize PictureSize() const { return m_picture.size(); }

    bool IsFitMode() const { return m_fit; }
    int ZoomStep() const { return m_zoom; }
    void ToggleFit();
    void ZoomIn();
    void ZoomOut();
    bool CanZoom() const { return !m_fit; }
    void Print();

    // What the last paint laid out (the client area's, or the current one's before any paint).
    PreviewPictureLayout CurrentLayout() const;

signals:
    void closeRequested();
    void zoomStateChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void UpdateScrollBars();

    QImage m_picture;
    QString m_path;
    bool m_fit = false;
    int m_zoom = 0;
};
