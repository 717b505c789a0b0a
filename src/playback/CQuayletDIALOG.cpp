#include "playback/CQuayletDIALOG.h"

#include "playback/CDlgPlayBackX.h"
#include "playback/PlaybackGlobals.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

using namespace quaylet;

namespace {

// A folder the operator set is taken even while it is missing (a disk not mounted yet, a folder
// moved away): each writer makes it again where it was set, rather than writing somewhere else.
void TakeFolderIfGiven(const QString* given, QString& folder) {
    if (given && !given->trimmed().isEmpty()) folder = *given;
}

}  // namespace

CQuayletDIALOG::CQuayletDIALOG() { QM_NET_Startup(); }

CQuayletDIALOG::~CQuayletDIALOG() {
    for (const long handle : g_vecLoginHandle) QM_NET_Logout(handle);
    g_vecLoginHandle.clear();
}

void CQuayletDIALOG::InitQuaylet(int languageId, const QString* captureFolder, const QString* clipFolder,
                                 const QString* downloadFolder, TVelTree* deviceTree, int /*unused*/) {
    m_nLanguageID = languageId;
    m_pDeviceTree = deviceTree;
    TakeFolderIfGiven(captureFolder, m_strCapturePath);
    TakeFolderIfGiven(clipFolder, m_strCutPath);
    TakeFolderIfGiven(downloadFolder, m_strDownloadPath);
}

int CQuayletDIALOG::PopupQuaylet() {
    SetupPlaybackSkinAndLanguage(m_nLanguageID);
    CDlgPlayBackX window;
    window.SetFolders(m_strCapturePath, m_strCutPath, m_strDownloadPath);
    window.SetDeviceTree(m_pDeviceTree);
    window.AllowLocalFiles(m_localFilesAllowed);
    g_pDlgPlayBackX = &window;
    return window.exec();
}

CQuayletApp::CQuayletApp() = default;
CQuayletApp::~CQuayletApp() = default;
bool CQuayletApp::InitInstance() { return true; }

namespace {
CQuayletApp theApp;
}
