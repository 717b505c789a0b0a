#pragma once
// The captured-picture viewer: a window with a tool bar (fit, zoom out, zoom in, print) over one
// scrolling view of the picture. Every capture shown opens a viewer of its own, which frees itself
// when closed.
#include <QtWidgets/QMainWindow>

class CPreShowView;
class QAction;

class CPreview : public QMainWindow {
    Q_OBJECT
public:
    enum Command { kFit = 114, kZoomOut = 113, kZoomIn = 112, kPrint = 57607 };

    explicit CPreview(QWidget* parent = nullptr);

    // Loads the file into the view; false when it cannot be read (the window stays, empty).
    bool ShowPicture(const QString& path);
    CPreShowView* View() const { return m_view; }
    QAction* Action(Command command) const;

    // Opens a new viewer for an existing file: 532 x 434 near the middle of the screen, titled with
    // the path, freed when closed. Null when the file does not exist.
    static CPreview* Popup(const QString& path);

private:
    void UpdateZoomActions();

    CPreShowView* m_view = nullptr;
    QAction* m_fit = nullptr;
    QAction* m_zoomOut = nullptr;
    QAction* m_zoomIn = nullptr;
    QAction* m_print = nullptr;
};
