// The help command of the application object: the user manual beside the program.
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/ProgramDir.h"
#include "shell/frame/CMainFrame.h"
#include "shell/startup/CVantrelApp.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace {
constexpr int kManualNotOpenedText = 11951;
}  // namespace

QString CVantrelApp::UserManualPath() { return GetProgramDir() + QStringLiteral("QM-VOV.pdf"); }

// ui-text-ids: 11951 10292
void CVantrelApp::WinHelp(quintptr, unsigned) {
    const QString path = UserManualPath();
    // An opener set in m_seams takes the place of the desktop service; when it is empty, Qt opens
    // the manual.
    const auto& open = m_seams.openDocument;
    // The file test comes first, so a missing manual never reaches the opener. A missing file and
    // a failed opening both end in the message below, which is given the path.
    const bool opened = QFileInfo(path).isFile() &&
                        (open ? open(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
    if (opened) return;
    MyMessageBox(GetLangText(kManualNotOpenedText).arg(path), GetLangText(10292), MB_OK, GetMainWnd()).DoModal();
}
