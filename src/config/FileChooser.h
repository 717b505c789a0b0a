#pragma once
// The system's open-file and save-as dialogs behind an answer seam like MyMessageBox's: tests
// answer them without a window, so no test ever blocks on a file chooser. Each kind has its own
// answer.
#include <QtCore/QString>
#include <functional>

class QWidget;

class FileChooser {
public:
    // Gets the filter and the proposed file; returns the chosen path, empty for Cancel.
    using AnswerFunction = std::function<QString(const QString& filter, const QString& initialFile)>;

    // True when the operator chose a file (Path() holds it).
    bool DoModal();
    const QString& Path() const { return m_path; }

protected:
    enum class Kind { Open, Save };
    // filter in the Qt form ("Sound (*.wav)"); initialFile the proposed full path.
    FileChooser(Kind kind, const QString& filter, const QString& initialFile, QWidget* parent);
    static void SetAnswer(Kind kind, AnswerFunction answer);

private:
    Kind m_kind;
    QString m_filter;
    QString m_initialFile;
    QWidget* m_parent;
    QString m_path;
};
