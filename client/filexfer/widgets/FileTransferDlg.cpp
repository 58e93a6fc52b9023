/*
 * Mirrors the controller's transfer rows in a tree widget and sends the user's cancel and close
 * actions back. An item's position in the list is the controller's row number, so both sides
 * address a file by the same index. The rowAdded, rowsChanged and rowsCleared signals drive the
 * display, and the texts are read from the controller each time. A context menu request stores its
 * row in m_nMenuRow, which the Cancel action reads when it fires.
 */
#include "filexfer/widgets/FileTransferDlg.h"

#include "filexfer/FileTransferController.h"
#include "filexfer/FileTransferTexts.h"
#include "ui/IconMenu.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

namespace {
constexpr int kMargin = 10;
// Least widths in pixels, in the order of the Column enum. A column added to the enum without an
// entry here would silently get 0.
constexpr int kColumnWidths[CFileTransferDlg::kColumnCount] = {75, 75, 100, 110, 75, 100};
// The widest text each progress column usually shows: a column is never narrower, so the
// figures are read whole in today's fonts.
const char* const kWidestTexts[CFileTransferDlg::kColumnCount] = {
    "", "", "99999 / 99999", "00:00:00 / 00:00:00", "9999.99 K/sec", "100 % Completed"};
} // namespace

CFileTransferDlg::CFileTransferDlg(CFileTransferController& transfers, QWidget* parent)
    : CBaseDlg(parent, Qt::Window), m_transfers(transfers)
{
    // Closing destroys the window, so nobody may keep a plain pointer to it past that point;
    // CFileTransferWindows holds it in a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(FileTransferText::Caption());
    setSizeGripEnabled(true);

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("transferList"));
    m_pList->setAccessibleName(FileTransferText::Caption());
    m_pList->setColumnCount(kColumnCount);
    QStringList headers;
    for (int c = 0; c < kColumnCount; ++c)
        headers << FileTransferText::ColumnHeader(c);
    m_pList->setHeaderLabels(headers);
    // Sums the window width needed to show every column without scrolling sideways: both margins,
    // both frame edges, then each column as it is sized.
    int width = 2 * kMargin + 2 * m_pList->frameWidth();
    for (int c = 0; c < kColumnCount; ++c) {
        const int text = m_pList->fontMetrics().horizontalAdvance(QLatin1String(kWidestTexts[c]));
        // The text gets 15 pixels of padding (3 * 10 / 2). A status text 90 pixels wide needs 105
        // and beats the minimum of 100; the empty texts of the first two columns give 15, so their
        // 75 stands.
        m_pList->setColumnWidth(c, std::max(kColumnWidths[c], text + 3 * kMargin / 2));
        m_pList->headerItem()->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        width += m_pList->columnWidth(c);
    }
    m_pList->header()->setStretchLastSection(false);
    m_pList->setRootIsDecorated(false);
    m_pList->setItemsExpandable(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pList, &QWidget::customContextMenuRequested, this,
            &CFileTransferDlg::OnMenuRequested);

    m_pMenu = new CIconMenu(this);
    m_pCancel = m_pMenu->AddItem(FileTransferText::CancelItem());
    connect(m_pCancel, &QAction::triggered, this, &CFileTransferDlg::OnCancelChosen);

    connect(&m_transfers, &CFileTransferController::rowAdded, this, &CFileTransferDlg::OnRowAdded);
    connect(&m_transfers, &CFileTransferController::rowsChanged, this,
            &CFileTransferDlg::OnRowsChanged);
    connect(&m_transfers, &CFileTransferController::rowsCleared, this,
            &CFileTransferDlg::OnRowsCleared);
    // Rows added before the signals were connected are fetched here, as no signal will come for
    // them.
    for (int row = 0; row < m_transfers.RowCount(); ++row)
        OnRowAdded(row);

    resize(width + m_pList->verticalScrollBar()->sizeHint().width(), 220);
    // A hidden window gets its resize event only when it is shown, so the list is placed once by
    // hand.
    PlaceList();
}

CFileTransferDlg::~CFileTransferDlg() = default;

void CFileTransferDlg::OnRowAdded(int row)
{
    // Rows keep the index they were given; a window opened late catches up in order.
    while (m_pList->topLevelItemCount() <= row) {
        // The count before the insertion is the new item's index, since the item appends itself to
        // its parent list. With 2 items and row 4 the loop adds 2, 3 and 4; for a row already
        // present it adds nothing.
        const int index = m_pList->topLevelItemCount();
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(kNickname, m_transfers.PeerText(index));
        item->setText(kFileName, m_transfers.FileNameText(index));
        item->setToolTip(kFileName, m_transfers.Row(index).m_strLocalName);
        WriteProgress(index);
    }
}

void CFileTransferDlg::OnRowsChanged(const QList<int>& rows)
{
    for (int row : rows)
        WriteProgress(row);
}

void CFileTransferDlg::WriteProgress(int row)
{
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    // Skips a row the list does not hold, including a negative one, or one the controller no
    // longer has, so Row() is not asked for it.
    if (!item || row >= m_transfers.RowCount())
        return;
    const FileTransferRules::DisplayTexts& texts = m_transfers.Row(row).m_texts;
    item->setText(kSize, texts.m_strSize);
    item->setText(kTime, texts.m_strTime);
    item->setText(kRate, texts.m_strRate);
    item->setText(kStatus, texts.m_strStatus);
}

void CFileTransferDlg::OnRowsCleared()
{
    m_pList->clear();
    // Forgets the row under an open menu: a later Cancel must not hit a new transfer that took the
    // same number.
    m_nMenuRow = -1;
}

void CFileTransferDlg::OnMenuRequested(const QPoint& pos)
{
    // The pointer's row, or from the keyboard the current one.
    QTreeWidgetItem* item = m_pList->itemAt(pos);
    QPoint at = m_pList->viewport()->mapToGlobal(pos);
    if (!item) {
        item = m_pList->currentItem();
        if (!item)
            return;
        // Opens the menu over the row it acts on. A click on the empty area below the rows also
        // comes this way and acts on the current row.
        at = m_pList->viewport()->mapToGlobal(m_pList->visualItemRect(item).center());
    }
    m_pList->setCurrentItem(item);
    m_nMenuRow = m_pList->indexOfTopLevelItem(item);
    m_pCancel->setEnabled(m_transfers.CanCancel(m_nMenuRow));
    m_pMenu->popup(at);
}

void CFileTransferDlg::OnCancelChosen()
{
    // The row is looked at again: its transfer may have ended while the menu was open.
    if (m_nMenuRow >= 0 && m_transfers.CanCancel(m_nMenuRow))
        m_transfers.CancelRow(m_nMenuRow);
}

void CFileTransferDlg::closeEvent(QCloseEvent* event)
{
    // The flag is set before the call, so a second close event, even one arriving during
    // CloseWindow(), does not reach the controller again.
    if (!m_bClosed) {
        m_bClosed = true;
        m_transfers.CloseWindow();
    }
    // QDialog's own close handling would go through reject(), which comes back here.
    event->accept();
}

void CFileTransferDlg::reject()
{
    // Escape takes the same path as the close box, so closeEvent() tells the controller in both
    // cases.
    close();
}

void CFileTransferDlg::resizeEvent(QResizeEvent* event)
{
    CBaseDlg::resizeEvent(event);
    PlaceList();
}

void CFileTransferDlg::PlaceList()
{
    // There is no layout, so the list follows the window only through this call. A window of 600
    // by 220 gives a list of 580 by 200 at (10, 10).
    m_pList->setGeometry(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
}
