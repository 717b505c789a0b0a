/*
 * Sends each desktop request to its stored answer function, or to Qt when that function is empty.
 * The setters replace the stored functions, which are tested at each call, so a change takes
 * effect from the next request.
 */
#include "foundation/DesktopSeams.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QFileDialog>

namespace {
// Built on first use, so a setter works even during static initialisation.
OpenFilesAnswer& OpenFiles() {
    static OpenFilesAnswer answer;
    return answer;
}
FolderAnswer& Folder() {
    static FolderAnswer answer;
    return answer;
}
RevealAnswer& Reveal() {
    static RevealAnswer answer;
    return answer;
}
}  // namespace

void SetOpenFilesAnswer(OpenFilesAnswer answer) { OpenFiles() = std::move(answer); }
void SetFolderAnswer(FolderAnswer answer) { Folder() = std::move(answer); }
void SetRevealAnswer(RevealAnswer answer) { Reveal() = std::move(answer); }

QStringList ChooseFilesToOpen(QWidget* owner, const QString& filter) {
    if (OpenFiles()) return OpenFiles()(filter);
    return QFileDialog::getOpenFileNames(owner, QString(), QString(), filter);
}

QString ChooseFolder(QWidget* owner, const QString& title) {
    if (Folder()) return Folder()(title);
    return QFileDialog::getExistingDirectory(owner, title);
}

void RevealInFileManager(const QString& path) {
    if (Reveal()) return Reveal()(path);
    // absolutePath() drops the file name: "/rec/a.avi" opens "/rec".
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

