#pragma once
// Adds a map, changes a map's name and picture, or shows a map's data. A chosen BMP or JPEG
// picture is copied into the program folder's "MAP/" under a new unique name, and OK writes
// the map's row. OK ends the dialog only once the copy and the row are written.
#include <QtWidgets/QDialog>
#include <functional>

class CShowStaic;
enum class MapPictureFault;
class QLineEdit;
class QPushButton;

class CMapConfigDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { kAdd = 0, kModify = 1, kView = 2 };
    static constexpr int kMaxNameLength = 32;

    explicit CMapConfigDlg(QWidget* parent = nullptr);

    QString m_strPicturePath;
    QString m_strMapName;
    QString m_strParentName = QStringLiteral("MapRoot");
    int m_nParentId = -1;
    int m_nMode = kAdd;
    int m_nMapId = 0;
    QString m_strPictureFileName;
    // The MapID of the row an add wrote; -1 until then.
    qint64 m_nNewMapId = -1;

    void OnInitDialog();
    // IDOK or IDCANCEL.
    int DoModal();
    void OnBrowse();
    void OnOK();

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QLineEdit* PathEdit() const { return m_pathEdit; }
    QLineEdit* ParentEdit() const { return m_parentEdit; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    CShowStaic* Preview() const { return m_preview; }

    // Seams: the file-open dialog (returns the chosen file, empty when cancelled) and the
    // millisecond tick of the copy names.
    using FileChooser = std::function<QString(const QString& title, const QString& filter, QWidget* parent)>;
    static void SetFileChooser(FileChooser chooser);
    using TickSource = std::function<qint64()>;
    static void SetTickSource(TickSource source);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MakeRoomForTexts();
    void ShowPreview();
    void UpdateControls();
    bool Refuse(int textId, int captionId);
    // False, after telling the operator why, for a picture that would not show as a map.
    bool AcceptPicture(MapPictureFault fault);
    // What the row stores: the old value, or the new copy's name in the map folder; empty after
    // a failed copy.
    QString StorePicture(bool* copied);

    QLineEdit* m_nameEdit;
    QLineEdit* m_pathEdit;
    QLineEdit* m_parentEdit;
    QPushButton* m_browse;
    CShowStaic* m_preview;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QWidget* m_nameLabel;
    QWidget* m_pathLabel;
    QWidget* m_parentLabel;
    bool m_initialised = false;
};
