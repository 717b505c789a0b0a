/*
 * Holds the playback library's process-wide state and fills it in for the window. The skin path
 * comes from the program's folder while the text table comes from the library's own folder, and
 * the language is taken from the argument or from an ini file. Both login functions share one
 * handle list and keep it free of duplicates.
 */
#include "playback/PlaybackGlobals.h"

#include "sdk/qmagraccess/QmAgrAccess.h"

#include "foundation/IniFile.h"
#include "platform/ProgramDir.h"
#include "playback/PlaybackLanguageTable.h"

#include <algorithm>

namespace quaylet {

QString g_strSkinPath;
int g_nLanguageID = 0;
std::vector<long> g_vecLoginHandle;
CDlgPlayBackX* g_pDlgPlayBackX = nullptr;

void AddLoginHandle(long handle) {
    if (std::find(g_vecLoginHandle.begin(), g_vecLoginHandle.end(), handle) == g_vecLoginHandle.end())
        g_vecLoginHandle.push_back(handle);
}

long LoginAndRemember(const media::DeviceLoginInfo& info) {
    const long handle = QM_NET_Login(&info);
    if (handle == 0) return 0;
    if (std::find(g_vecLoginHandle.begin(), g_vecLoginHandle.end(), handle) != g_vecLoginHandle.end())
        QM_NET_Logout(handle);  // the listed hold keeps it
    else
        g_vecLoginHandle.push_back(handle);
    return handle;
}

QString GetProgramFolder() {
    // Callers append "/Skin/..." themselves, so trailing slashes go; a program in "/" gives an
    // empty string, which still joins correctly.
    QString dir = GetProgramDir();
    while (dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    return dir;
}

int LanguageFromIniFile(const QString& iniPath, int previous) {
    CIniFile ini;
    ini.SetFile(iniPath, QStringLiteral("Selected Language"));
    QString value;
    ini.GetString("Language ID", value);
    value = value.left(31);
    // Emptiness is tested before the conversion, which would otherwise turn a missing key into
    // language 0.
    if (value.isEmpty()) return previous;
    // The C library's reading of a number: leading digits, 0 when there are none.
    return int(std::strtol(value.toLatin1().constData(), nullptr, 10));
}

void SetupPlaybackSkinAndLanguage(int languageId) {
    g_strSkinPath = GetProgramFolder() + QStringLiteral("/Skin/PlaybackX/");
    ThePlaybackLanguageTable().Load(GetLibraryFolder() + QStringLiteral("LanTablePlayback.xml"));
    if (languageId != -1)
        g_nLanguageID = languageId;
    else
        g_nLanguageID = LanguageFromIniFile(GetProgramFolder() + QStringLiteral("/Language.ini"), g_nLanguageID);
}

}  // namespace quaylet
