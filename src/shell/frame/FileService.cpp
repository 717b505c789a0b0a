// The main frame's record server: settings from FILESERVER, start and stop.
#include "foundation/DbAccess.h"
#include "platform/Trace.h"
#include "sdk/ferrimo/CKVFileServer.h"
#include "shell/frame/CMainFrame.h"

void CMainFrame::LoadFileServiceConfig() {
    m_fileServerEnable = 0;
    m_fileServerPort = 5000;
    // Every row is read so that the last one wins; a read error is reported by the helper and
    // leaves what was read before it.
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [FILESERVER]"));
    for (; rows.IsOpen() && !rows.IsEOF(); rows.MoveNext()) {
        m_fileServerEnable = VariantToInt(rows.Field(QStringLiteral("EnableServer")));
        m_fileServerPort = VariantToInt(rows.Field(QStringLiteral("ListenPort")));
    }
}

int CMainFrame::StartFileService() {
    const int result = m_fileServer->StartService(static_cast<std::uint16_t>(m_fileServerPort), nullptr);
    if (result != 0) VTRACE("record server not started on port %d", int(static_cast<std::uint16_t>(m_fileServerPort)));
    return result;
}

int CMainFrame::StopFileService() { return m_fileServer->StopService(); }
