#pragma once
// The remote-playback library's only door, as the program uses it: construct the facade, give it
// the language, the folders and the live device tree, run the playback window modally, destroy
// the facade (which logs out every device login the library opened).
//
//   CQuayletDIALOG playback;
//   playback.InitQuaylet(1033, &pictures, &clips, &downloads, g_pDeviceTree, 5000);
//   playback.PopupQuaylet();
#include <QtCore/QString>

#define QUAYLET_API __attribute__((visibility("default")))

class TVelTree;

class QUAYLET_API CQuayletDIALOG {
public:
    // Starts the device-access library for the library's own logins; the program's stay as they are.
    CQuayletDIALOG();
    CQuayletDIALOG(const CQuayletDIALOG&) = default;
    CQuayletDIALOG& operator=(const CQuayletDIALOG&) = default;
    // Logs out every login the library opened, in the order it opened them.
    ~CQuayletDIALOG();

    // A folder is taken when given and not empty, whether or not it exists now (it is made again
    // when something is written into it); otherwise it keeps its value. The last
    // argument is accepted for the program's sake and not read.
    void InitQuaylet(int languageId, const QString* captureFolder, const QString* clipFolder,
                     const QString* downloadFolder, TVelTree* deviceTree, int unused);
    // Whether "Open file" may open files of this computer's disk: only for a user who may play
    // local recordings. Off until the program says so.
    void AllowLocalFiles(bool allowed) { m_localFilesAllowed = allowed; }
    // Runs the playback window modally and returns how it ended.
    int PopupQuaylet();
    void OnBnClickedOk() {}

    int LanguageId() const { return m_nLanguageID; }
    const QString& CaptureFolder() const { return m_strCapturePath; }
    const QString& ClipFolder() const { return m_strCutPath; }
    const QString& DownloadFolder() const { return m_strDownloadPath; }

private:
    int m_nLanguageID = -1;
    QString m_strCapturePath;
    QString m_strCutPath;
    QString m_strDownloadPath;
    TVelTree* m_pDeviceTree = nullptr;
    bool m_localFilesAllowed = false;
};

// The library's application object; one exists from the library's loading on.
class QUAYLET_API CQuayletApp {
public:
    CQuayletApp();
    virtual ~CQuayletApp();
    // Nothing to start: Qt paints the images.
    virtual bool InitInstance();
};
