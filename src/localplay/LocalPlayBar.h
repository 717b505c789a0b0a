#pragma once
// The record search bar under the side panel's tree: record type, drives, day, Search and Open.
// Search looks for the selected channel's recordings of that day on the checked record disks,
// with the selected player window's own searcher; each file found comes to the UI thread as a
// posted message between the search's begin and end, becomes a span on that window's row, and at
// the end the row is sorted and played. Open plays one AVI file picked by hand.
#include "RecFileInfo.h"
#include "platform/Messages.h"

#include <QtWidgets/QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class CCalendarWnd;
class CColorSelectComboBox;
class CIDevice;
class CPngButton;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TLocalPlayMngDlg;
class TSearchFile;
struct SearchFileResult;

// One file a search found, on its way to the UI thread (payload: _recfile_info_t).
constexpr unsigned WM_RECSEARCH_RESULT = WM_USER + 305;

class LocalPlayBar : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    // The file dialog of Open; answers the picked path, empty when cancelled. Tests set one.
    using OpenFileFunction = std::function<QString()>;
    static void SetOpenFileFunction(OpenFileFunction function);

    LocalPlayBar(QWidget* parent, TLocalPlayMngDlg* manager, std::function<CIDevice*()> selectedObject);
    ~LocalPlayBar() override;

    void OnSearch();
    void OnOpenFile();
    TSearchFile& Searcher(int window) { return *m_searchers[window]; }
    int TargetWindow() const { return m_target; }

    bool InitDriveTree();
    std::vector<char> GetCheckedDrives() const;
    QTreeWidget& DriveList() const { return *m_drives; }
    CCalendarWnd& Calendar() const { return *m_calendar; }
    CColorSelectComboBox& RecordTypeBox() const { return *m_recordType; }
    CPngButton& SearchButton() const { return *m_search; }
    CPngButton& OpenButton() const { return *m_open; }

    LPARAM OnMessage(const MsgEvent& msg) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static void OnSearchResult(const SearchFileResult* result, quintptr user);
    void OnSearchBegin(int window);
    void OnResult(int window, const _recfile_info_t& file);
    void OnSearchEnd(int window);
    void CheckDrive(QTreeWidgetItem* item);

    TLocalPlayMngDlg* m_manager;
    std::function<CIDevice*()> m_selectedObject;
    CColorSelectComboBox* m_recordType = nullptr;
    CCalendarWnd* m_calendar = nullptr;
    CPngButton* m_search = nullptr;
    CPngButton* m_open = nullptr;
    QLabel* m_typeLabel = nullptr;
    QLabel* m_driveLabel = nullptr;
    QTreeWidget* m_drives = nullptr;
    int m_target = -1;
    std::array<std::unique_ptr<TSearchFile>, 4> m_searchers;
};
