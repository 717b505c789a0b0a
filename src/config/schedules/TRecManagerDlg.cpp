/*
 * Builds a table of the channels that the device cache reports as recording, and turns their
 * numeric states into words and a coloured ball. The constructor does the whole job: it sets up
 * the columns, loads the two ball images, appends a row per channel and then widens the columns to
 * fit. Nothing refreshes the rows afterwards, and both buttons merely close the dialog. The text
 * functions stand outside the class and depend on their arguments and the text table alone.
 */
#include "config/schedules/TRecManagerDlg.h"

#include "Style/CheckBoxHeader.h"
#include "Style/SkinPaths.h"
#include "config/schedules/PlanRecords.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/DialogUnits.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"

#include <QtGui/QBitmap>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kBallSize = 20;

// A ball bitmap with its silver background made transparent.
QIcon BallIcon(const QString& file) {
    // A picture that can't be loaded gives an empty icon, so the row appears without a ball.
    QPixmap picture(file);
    if (picture.isNull()) return QIcon();
    // The mask is made at the original size, where the background still has exactly this silver;
    // scaling afterwards shrinks picture and mask together.
    picture.setMask(picture.createMaskFromColor(QColor(192, 192, 192)));
    return QIcon(picture.scaled(kBallSize, kBallSize));
}
}  // namespace

// ui-text-ids: 10399 10410 11058
QString StreamTypeText(int streamType) {
    switch (streamType) {
    case 0: return GetLangText(10399);
    case 1: return GetLangText(10410);
    case 2: return GetLangText(11058);
    default: return QString();
    }
}

// ui-text-ids: 11153 11151 11152 11149
QString RecordStateText(int state) {
    switch (state) {
    case 1:
    case 4: return GetLangText(11153);
    case 2: return GetLangText(11151);
    case 3: return GetLangText(11152);
    case 6: return GetLangText(11149);
    default: return QString();
    }
}

// ui-text-ids: 12491 11152
QString RecordRowStateText(int state, bool begun) {
    // Examples: state 6 shows its own text even when begun is false. State 1 with begun false
    // shows the waiting text alone, and state 3 with begun false shows the waiting text followed
    // by the text of state 3 in brackets.
    if (begun || state == TRecManagerDlg::kFileStarted) return RecordStateText(state);
    const QString waiting = GetLangText(12491);
    return state == 3 ? waiting + QStringLiteral(" (") + GetLangText(11152) + QLatin1Char(')') : waiting;
}

// ui-text-ids: 11146 10293 10294 11147
TRecManagerDlg::TRecManagerDlg(QWidget* parent) : QDialog(parent) {
    resize(DialogUnitSize(570, 297));
    setWindowTitle(GetLangText(11146));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list1580"));
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setIconSize(QSize(kBallSize, kBallSize));
    m_list->header()->setSectionsMovable(true);
    // A new QTreeWidget starts with one column; removing it lets the headings start at column 0.
    // The loops below run up to the count left in columns.
    m_list->setColumnCount(0);
    int columns = 0;
    AppendListHeadings(*m_list, columns, GetLangText(11147));
    // A heading is never cut: a column is at least as wide as its heading in this language.
    for (int column = 0; column < columns; ++column)
        m_list->setColumnWidth(column, std::max(m_list->columnWidth(column), m_list->header()->sectionSizeHint(column)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(GetLangText(10293));
    buttons->button(QDialogButtonBox::Cancel)->setText(GetLangText(10294));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);

    // The images have to be loaded before the first AppendRow, which copies one of them into the
    // row.
    m_balls[0] = BallIcon(SkinFile(QStringLiteral("res/IDB_1672.bmp")));
    m_balls[1] = BallIcon(SkinFile(QStringLiteral("res/IDB_1669.bmp")));
    std::vector<CIDevice*> recording;
    if (g_pDeviceCache) g_pDeviceCache->GetRecordingChannels(recording);
    for (CIDevice* channel : recording) AppendRow(channel);
    // The short columns show their words whole ("Waiting for the camera"); the file, last, takes
    // what is left.
    for (int column = 0; column + 1 < columns; ++column) {
        // Fitting to the contents can also make a column narrower, so the earlier width stays the
        // lower limit: planned 80 with contents of 120 gives 120, with contents of 50 it stays 80.
        const int planned = m_list->columnWidth(column);
        m_list->resizeColumnToContents(column);
        m_list->setColumnWidth(column, std::max(planned, m_list->columnWidth(column)));
    }
}

void TRecManagerDlg::AppendRow(CIDevice* channel) {
    CIDevice* device = channel->GetParent();
    const int plan = channel->GetRecScheduleID();
    // Read once, so that the state text, the ball and the stored image number of a row agree even
    // if the recording changes meanwhile.
    const int state = channel->IsRecording();
    // The row number is worked out before the new item joins the list, so the first row gets 1. A
    // channel without a parent device leaves name and address empty, and plan 0 leaves the plan
    // column empty.
    auto* item = new QTreeWidgetItem(m_list, {QString::number(m_list->topLevelItemCount() + 1),
                                              device ? device->GetName() : QString(), device ? device->GetIP() : QString(),
                                              QString::number(channel->GetChannelNo()),
                                              StreamTypeText(channel->GetStreamType()),
                                              StreamTypeText(CIDevice::RecordStreamType()),
                                              plan ? PlanMapScheduleName(plan) : QString(),
                                              RecordRowStateText(state, channel->RecordBegun()),
                                              channel->GetRecordFileName()});
    item->setIcon(0, m_balls[BallImage(state)]);
    // Keeps the image number as plain data, since an icon can't easily be told from another one
    // afterwards.
    item->setData(0, Qt::UserRole, BallImage(state));
}
