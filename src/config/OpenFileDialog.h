#pragma once
// The system's open-file dialog behind an answer seam like MyMessageBox's: tests answer it
// without a window, so no test ever blocks on a file chooser.
#include <QtCore/QString>
#include <functional>

class QWidget;

class OpenFileDialog {
public:
    // Gets the filter and the proposed file; returns the chosen path, empty for Cancel.
    using AnswerFunction = std::function<QString(const QString& filter, const QString& initialFile)>;

    // filter in the Qt form ("Sound (*.wav)"); initialFile the proposed full path.
    OpenFileDialog(const QString& filter, const QString& initialFile, QWidget* parent = nullptr);

    // True when the operator chose a file (Path() holds it).
    bool DoModal();
    const QString& Path() const { return m_path; }

    // Sets (or, with an empty function, removes) the answer for every dialog of the process.
    static void SetAnswerFunction(AnswerFunction answer);

private:
    QString m_filter;
    QString m_initialFile;
    QWidget* m_parent;
    QString m_path;
};
