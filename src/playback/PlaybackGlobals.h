#pragma once
// What the playback library keeps for the whole process: its skin folder, the language its texts
// are shown in, the device logins it opened itself and the running main window.
#include "sdk/media/DeviceLoginInfo.h"

#include <QtCore/QString>
#include <vector>

namespace quaylet {

class CDlgPlayBackX;

extern QString g_strSkinPath;                // "<program folder>/Skin/PlaybackX/"
extern int g_nLanguageID;                    // a Windows language identifier; 0 until first set
extern std::vector<long> g_vecLoginHandle;   // logged out by the facade's destructor
extern CDlgPlayBackX* g_pDlgPlayBackX;       // the running main window

// Remembers a login the library opened, once.
void AddLoginHandle(long handle);
// Logs in with the record and keeps the login listed for the facade's logout: 0 when the login
// failed (nothing is listed); a login already listed gives the extra hold back, so one logout per
// listed handle releases everything the library holds.
long LoginAndRemember(const media::DeviceLoginInfo& info);

// The program's folder without a trailing "/".
QString GetProgramFolder();

// A picture of the library's skin folder.
inline QString PlaybackSkinFile(const QString& name) { return g_strSkinPath + name; }

// Before each opening of the window: the skin folder, the language table (items already loaded
// stay) and the language; -1 reads "Language.ini" of the program folder and keeps the previous
// language when it holds none.
void SetupPlaybackSkinAndLanguage(int languageId);

// The language "Language.ini" names; `previous` when the file or key is missing or empty.
int LanguageFromIniFile(const QString& iniPath, int previous);

}  // namespace quaylet
