#include "emap/CMapConfigDlg.h"

#include "Style/CShowStaic.h"
#include "Style/TextFit.h"
#include "emap/MapFiles.h"
#include "emap/MapPicture.h"
#include "foundation/DbAccess.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "platform/AtomicFile.h"
#include "platform/FileFaultText.h"
#include "platform/FreeFileName.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <cerrno>
#include <chrono>

namespace {
// Template 170 is laid out in dialog units; the default dialog font makes one 1.5 x 1.625 px.
QRect Dlu(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

CMapConfigDlg::FileChooser& Chooser() {
    static CMapConfigDlg::FileChooser chooser;
    return chooser;
}

CMapConfigDlg::TickSource& Ticks() {
    static CMapConfigDlg::TickSource source;
    return source;
}

qint64 Tick() {
    if (Ticks()) return Ticks()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QLabel* Label(QWidget* parent, const QRect& rect) {
    auto* label = new QLabel(parent);
    label->setGeometry(rect);
    return label;
}
}  // namespace

void CMapConfigDlg::SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }
void CMapConfigDlg::SetTickSource(TickSource source) { Ticks() = std::move(source); }

CMapConfigDlg::CMapConfigDlg(QWidget* parent) : QDialog(parent) {
    setFixedSize(Dlu(0, 0, 368, 259).size());
    m_nameLabel = Label(this, Dlu(11, 9, 44, 8));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setGeometry(Dlu(55, 6, 249, 14));
    m_nameEdit->setMaxLength(kMaxNameLength);
    m_pathLabel = Label(this, Dlu(11, 29, 44, 8));
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setGeometry(Dlu(56, 25, 248, 14));
    m_pathEdit->setReadOnly(true);
    m_browse = new QPushButton(this);
    m_browse->setGeometry(Dlu(316, 25, 45, 14));
    m_parentLabel = Label(this, Dlu(11, 47, 44, 8));
    m_parentEdit = new QLineEdit(this);
    m_parentEdit->setGeometry(Dlu(56, 43, 106, 14));
    m_parentEdit->setReadOnly(true);
    m_preview = new CShowStaic(this);
    m_preview->setGeometry(Dlu(15, 61, 346, 161));
    m_ok = new QPushButton(this);
    m_ok->setGeometry(Dlu(52, 238, 50, 14));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setGeometry(Dlu(166, 238, 50, 14));
    connect(m_browse, &QPushButton::clicked, this, &CMapConfigDlg::OnBrowse);
    connect(m_ok, &QPushButton::clicked, this, &CMapConfigDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMapConfigDlg::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    setWindowTitle(GetLangText(10447));
    static_cast<QLabel*>(m_nameLabel)->setText(GetLangText(10449));
    static_cast<QLabel*>(m_pathLabel)->setText(GetLangText(10460));
    static_cast<QLabel*>(m_parentLabel)->setText(GetLangText(10448));
    m_browse->setText(GetLangText(10461));
    m_ok->setText(GetLangText(10293));
    m_cancel->setText(GetLangText(10294));
    MakeRoomForTexts();
    if (m_nMode == kModify) {
        setWindowTitle(GetLangText(10213));
        ShowPreview();
    } else if (m_nMode == kView) {
        m_browse->setEnabled(false);
        m_parentEdit->setEnabled(false);
        m_pathEdit->setEnabled(false);
        m_nameEdit->setEnabled(false);
        ShowPreview();
    } else {
        m_strMapName = NewMapName(GetRecordCount(QStringLiteral("SELECT * FROM [MapMng]")));
    }
    UpdateControls();
}

// Longer translations: the label column widens into the edits, and the browse button into the
// path edit beside it.
void CMapConfigDlg::MakeRoomForTexts() {
    WidenLabelColumn({{static_cast<QLabel*>(m_nameLabel), m_nameEdit},
                      {static_cast<QLabel*>(m_pathLabel), m_pathEdit},
                      {static_cast<QLabel*>(m_parentLabel), m_parentEdit}});
    const int need = m_browse->fontMetrics().horizontalAdvance(m_browse->text()) + 12;
    if (need <= m_browse->width()) return;
    const int grow = std::min(need - m_browse->width(), m_pathEdit->width() / 2);
    m_browse->setGeometry(m_browse->geometry().adjusted(-grow, 0, 0, 0));
    m_pathEdit->setGeometry(m_pathEdit->geometry().adjusted(0, 0, -grow, 0));
}

void CMapConfigDlg::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

int CMapConfigDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CMapConfigDlg::ShowPreview() { m_preview->SetImage(m_strPicturePath, true, true, 0xF0F0F0); }

void CMapConfigDlg::UpdateControls() {
    m_pathEdit->setText(m_strPicturePath);
    // Typing stops at 32 characters; a longer chosen name shows whole, so OK can refuse it and
    // the operator can shorten it.
    m_nameEdit->setMaxLength(std::max(kMaxNameLength, int(m_strMapName.size())));
    m_nameEdit->setText(m_strMapName);
    m_parentEdit->setText(m_strParentName);
}

void CMapConfigDlg::OnBrowse() {
    const QString filter = MapPictureFilter();
    const QString chosen = Chooser() ? Chooser()(GetLangText(10066), filter, this)
                                     : QFileDialog::getOpenFileName(this, GetLangText(10066), QString(), filter);
    if (chosen.isEmpty()) return;
    // A file that would not show as a map is refused at once; the previous choice stays.
    if (!AcceptPicture(ReadMapPicture(chosen).fault)) return;
    m_strPicturePath = chosen;
    const MapPictureName names = PictureCopyName(chosen, Tick());
    m_strPictureFileName = names.copyName;
    m_strMapName = MapNameAfterChoice(m_nameEdit->text(), m_strMapName, names.mapName);
    ShowPreview();
    UpdateControls();
}

bool CMapConfigDlg::AcceptPicture(MapPictureFault fault) {
    if (fault == MapPictureFault::None) return true;
    return Refuse(MapPictureFaultText(fault), 10122);
}

bool CMapConfigDlg::Refuse(int textId, int captionId) {
    MyMessageBox(GetLangText(textId), GetLangText(captionId), MB_OK, this).DoModal();
    return false;
}

QString CMapConfigDlg::StorePicture(bool* copied) {
    *copied = false;
    if (m_nMode == kModify) {
        const QString old = GetFieldWhere(QStringLiteral("MapMng"), QStringLiteral("MapPath"), QStringLiteral("MapID"), m_nMapId);
        if (m_strPicturePath == MapPicturePath(old)) return old;
    }
    // Read once, with a cap, and checked: the copy holds exactly the bytes that were found to load.
    const MapPictureFile picture = ReadMapPicture(m_strPicturePath);
    if (!AcceptPicture(picture.fault)) return QString();
    CreateAllDirectories(MapFolder());
    const QString wanted = MapFolder() + m_strPictureFileName;
    // The copy takes a name of its own and is whole on disk before a row names it: a map never
    // points at an empty or cut picture, nor at another map's.
    const QString destination = ClaimFreeFileName(wanted);
    int error = destination.isEmpty() ? errno : WriteOperatorFile(destination, picture.bytes);
    if (destination.isEmpty() || error != 0) {
        if (!destination.isEmpty()) QFile::remove(destination);  // the empty name it claimed
        MyMessageBox(FileNotSavedText(wanted, error, GetLangText), GetLangText(10122), MB_OK, this).DoModal();
        return QString();
    }
    *copied = true;
    return QFileInfo(destination).fileName();
}

void CMapConfigDlg::OnOK() {
    if (m_nMode == kView) {
        accept();
        return;
    }
    m_strMapName = m_nameEdit->text();
    if (m_strMapName.isEmpty()) return void(Refuse(10120, 10122));
    if (m_strMapName.size() > kMaxNameLength) return void(Refuse(11127, 10292));
    if (m_strPicturePath.isEmpty()) return void(Refuse(10121, 10122));
    bool copied = false;
    const QString stored = StorePicture(&copied);
    if (stored.isEmpty()) return;
    bool written = false;
    if (m_nMode == kAdd) {
        m_nNewMapId = ExecuteInsert(
            QStringLiteral("insert into MapMng(MapName,ParentMapID,MapPath,DefaultMap) values(?,?,?,?)"),
            {m_strMapName, m_nParentId, stored, QStringLiteral("TRUE")});
        written = m_nNewMapId >= 0;
    } else {
        written = ExecuteSQL(QStringLiteral("update MapMng set MapPath = ?, MapName = ? where MapID = ?"),
                             {stored, m_strMapName, m_nMapId});
    }
    if (!written) {
        // The statement was refused (and reported): the copy no row names goes again.
        if (copied) QFile::remove(MapFolder() + stored);
        return;
    }
    // The map shows the copy its row names, not the file the operator chose.
    if (copied) m_strPicturePath = MapFolder() + stored;
    accept();
}
