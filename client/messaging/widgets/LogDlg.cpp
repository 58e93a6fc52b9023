/*
 * Shows the rows of a log controller's model and turns clicks and keys into calls on that
 * controller. The view sits on a proxy that changes decorations but not rows, so a row number in
 * the view is valid for the controller as it stands. Controller signals refresh the buttons and
 * model signals the count. m_bEnding tells hiding from ending: while it is false a close just
 * hides the window, and OnDone and CloseForSignOff set it before calling close(), which then
 * deletes the window and its controller.
 */
#include "messaging/widgets/LogDlg.h"

#include "messaging/MessagingTexts.h"
#include "messaging/widgets/MessagingWindows.h"
#include "core/SettingsStore.h"
#include "ui/IconStore.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The state icon of each row beside its Sender text.
class StateIconModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The source model names the state through its own role, and this turns it into an icon.
        // Without a valid state the request falls through to the source's own decoration.
        if (role == Qt::DecorationRole && index.column() == int(LogColumn::Sender)) {
            const QVariant icon = QIdentityProxyModel::data(index, CLogModel::kStateIconRole);
            if (icon.isValid())
                return CIconStore::Icon(IconFor(LogStateIcon(icon.toInt())));
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static IconId IconFor(LogStateIcon icon)
    {
        switch (icon) {
        case LogStateIcon::NotDelivered:
            return IconId::LogUndelivered;
        case LogStateIcon::Delivered:
            return IconId::LogDelivered;
        case LogStateIcon::New:
            return IconId::LogNew;
        case LogStateIcon::Seen:
            // Leaves the switch for the return below, which also catches a number that matches no
            // enumerator, since data() casts the model's int unchecked.
            break;
        }
        return IconId::LogRead;
    }
};

// Positions in m_listButtons. They hold only while the constructor creates the buttons in this
// same order; a button added in one place alone would shift the connections and the enabling of
// those after it.
enum ButtonIndex
{
    kSave,
    kSearch,
    kDone,
    kRemove,
    kMore,
    kGetAll,
};

} // namespace

CLogDlg::CLogDlg(CMessagingWindows& windows, std::unique_ptr<CLogController> log, QWidget* parent)
    : CBaseDlg(parent, Qt::Window), m_windows(windows), m_pLog(std::move(log))
{
    // Takes effect when a close is accepted; closeEvent ignores the others, which is what lets a
    // hidden log live on.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_pLog->Caption());
    setSizeGripEnabled(true);

    m_pList = new QTreeView(this);
    auto* icons = new StateIconModel(this);
    icons->setSourceModel(&m_pLog->Model());
    m_pList->setModel(icons);
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setIconSize(QSize(16, 16));
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Header clicks go to the controller, which gets the column; the view's own sorting isn't
    // turned on, so no sort arrow is shown.
    m_pList->header()->setSectionsClickable(true);
    m_pList->header()->setSortIndicatorShown(false);
    m_pList->setColumnWidth(0, 100);
    m_pList->setColumnWidth(1, 120);
    m_pList->setColumnWidth(2, 250);
    // Lets eventFilter see Delete and Enter before the view handles them.
    m_pList->installEventFilter(this);
    m_pList->setAccessibleName(tr("Messages"));
    connect(m_pList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_pLog->HeaderClicked(LogColumn(column)); });
    connect(m_pList, &QTreeView::doubleClicked, this, &CLogDlg::OnOpenRow);

    m_pCount = new QLabel(MessagingText::CountLabel(0), this);
    m_pSearch = new QLineEdit(this);
    m_pSearch->setAccessibleName(tr("Search text"));
    const auto button = [this](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        // A focused auto-default button would take over Enter from Search.
        b->setAutoDefault(false);
        m_listButtons.append(b);
        return b;
    };
    button(tr("Save..."));
    // Enter in the search text reaches the dialog, which clicks this: one search per Enter.
    button(tr("Search"))->setDefault(true);
    button(tr("Done"));
    button(tr("Remove"));
    button(tr("More"));
    button(tr("Get All"));
    connect(m_listButtons[kSave], &QPushButton::clicked, this, &CLogDlg::OnSave);
    connect(m_listButtons[kSearch], &QPushButton::clicked, this, &CLogDlg::OnSearch);
    connect(m_listButtons[kDone], &QPushButton::clicked, this, &CLogDlg::OnDone);
    connect(m_listButtons[kRemove], &QPushButton::clicked, this, &CLogDlg::OnRemove);
    connect(m_listButtons[kMore], &QPushButton::clicked, this, [this] { m_pLog->More(); });
    connect(m_listButtons[kGetAll], &QPushButton::clicked, this, [this] { m_pLog->GetAll(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_pList, 1);
    auto* searchRow = new QHBoxLayout;
    searchRow->addStretch(1);
    searchRow->addWidget(m_listButtons[kSave]);
    searchRow->addWidget(m_pSearch);
    searchRow->addWidget(m_listButtons[kSearch]);
    layout->addLayout(searchRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_pCount);
    buttonRow->addStretch(1);
    for (const int i : {kDone, kRemove, kMore, kGetAll})
        buttonRow->addWidget(m_listButtons[i]);
    layout->addLayout(buttonRow);
    resize(520, 360);
    // Tab follows the rows as they read: the list, Save..., the search, then the bottom row.
    setTabOrder(m_pList, m_listButtons[kSave]);
    setTabOrder(m_listButtons[kSave], m_pSearch);
    setTabOrder(m_pSearch, m_listButtons[kSearch]);
    QWidget* previous = m_listButtons[kSearch];
    for (const int i : {kDone, kRemove, kMore, kGetAll}) {
        setTabOrder(previous, m_listButtons[i]);
        previous = m_listButtons[i];
    }

    // The count follows the controller's model directly, not the proxy. These signals report
    // changes alone, so both update methods are also called once below for the starting state.
    CLogModel& model = m_pLog->Model();
    connect(&model, &QAbstractItemModel::rowsInserted, this, &CLogDlg::UpdateCount);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &CLogDlg::UpdateCount);
    connect(&model, &QAbstractItemModel::modelReset, this, &CLogDlg::UpdateCount);
    connect(m_pLog.get(), &CLogController::ButtonsChanged, this, &CLogDlg::UpdateButtons);
    UpdateButtons();
    UpdateCount();
}

CLogDlg::~CLogDlg() = default;

// Compares with the text shown on the button, so the caption has to be the translated one; null
// when none matches.
QPushButton* CLogDlg::Button(const QString& caption) const
{
    for (QPushButton* b : m_listButtons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void CLogDlg::UpdateButtons()
{
    // Save, Search and Done have no state in the controller and stay enabled.
    m_listButtons[kMore]->setEnabled(m_pLog->IsMoreEnabled());
    m_listButtons[kGetAll]->setEnabled(m_pLog->IsGetAllEnabled());
    m_listButtons[kRemove]->setEnabled(m_pLog->IsRemoveEnabled());
}

void CLogDlg::UpdateCount()
{
    m_pCount->setText(MessagingText::CountLabel(m_pLog->Model().rowCount()));
}

void CLogDlg::showEvent(QShowEvent* event)
{
    // Runs at each show event, so reopening a hidden log calls Shown() again. The timer is tied to
    // this window and lapses if the window is destroyed first.
    CBaseDlg::showEvent(event);
    // Loading runs the wait dialog: after the window is on screen, not inside its showing.
    QTimer::singleShot(0, this, [this] {
        // Taken before the call, because Shown() can run an event loop in which this window is
        // deleted; m_pList and m_pLog would then be gone too.
        const QPointer<CLogDlg> self(this);
        m_pLog->Shown();
        if (!self)
            return; // ended by a sign-off while it loaded
        // Row 0 becomes current just when no row is, so a reopened log keeps its place.
        if (!m_pList->currentIndex().isValid() && m_pLog->Model().rowCount() > 0)
            m_pList->setCurrentIndex(m_pList->model()->index(0, 0));
    });
}

QList<int> CLogDlg::SelectedRows() const
{
    QList<int> rows;
    // Gives one index per row, in no promised order, so the numbers are sorted: rows picked as 5,
    // then 2 come back as 2, 5.
    for (const QModelIndex& index : m_pList->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CLogDlg::OnSearch()
{
    // A view can have a current index with nothing selected. Such a row doesn't count as a
    // starting point, and the search gets -1 instead.
    const QModelIndex current =
        m_pList->selectionModel()->hasSelection() ? m_pList->currentIndex() : QModelIndex();
    const LogSearchResult result =
        m_pLog->Search(m_pSearch->text(), current.isValid() ? current.row() : -1, [this] {
            return QMessageBox::question(this, windowTitle(), MessagingText::RestartAtTop(),
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        });
    switch (result.m_kind) {
    case LogSearchResult::Kind::EmptyText:
        QMessageBox::information(this, windowTitle(), MessagingText::EmptySearch());
        break;
    case LogSearchResult::Kind::Found: {
        // The index must come from the view's own model, the proxy; one made by the controller's
        // model would not fit this selection model.
        const QModelIndex hit = m_pList->model()->index(result.m_nRow, 0);
        // Makes the hit both the current and the sole selected row, so the next search gets it as
        // its starting row.
        m_pList->selectionModel()->setCurrentIndex(hit, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        m_pList->scrollTo(hit);
        break;
    }
    case LogSearchResult::Kind::NotFound:
        break;
    }
}

void CLogDlg::OnSave()
{
    CSettingsStore& settings = m_windows.Settings();
    // Empty until a folder has been stored; the home folder is proposed then.
    const QString folder = settings.Get(SettingKey::ViewLogSaveDialog);
    const QString proposed =
        QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(DefaultArchiveName());
    // The dialog asks before overwriting.
    const QString path = QFileDialog::getSaveFileName(this, tr("Save..."), proposed,
                                                      tr("Text files (*.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    // Stored before the file is opened, so the chosen folder is remembered even if opening fails.
    settings.Set(SettingKey::ViewLogSaveDialog, QFileInfo(path).absolutePath());
    QFile file(path);
    // Opened without the Text flag, so line ends reach the file just as ArchiveText gives them.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QMessageBox::warning(this, windowTitle(), MessagingText::ErrorOpeningFile());
        return;
    }
    // write() may merely fill a buffer, so an error such as a full disk can first show in flush().
    // Leaving that to the destructor would lose the message.
    if (file.write(m_pLog->Model().ArchiveText()) < 0 || !file.flush())
        QMessageBox::warning(this, windowTitle(), file.errorString());
}

void CLogDlg::OnRemove()
{
    const QList<int> rows = SelectedRows();
    // The Delete key comes here without passing the button, so the button's condition is tested
    // again.
    if (rows.isEmpty() || !m_pLog->IsRemoveEnabled())
        return;
    if (QMessageBox::question(this, windowTitle(), MessagingText::RemoveQuestion(),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    m_pLog->Remove(rows);
    UpdateCount();
}

void CLogDlg::OnOpenRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Built before LogRowOpened is told, so the window's data doesn't depend on what that call
    // does to the row.
    const MessageWindowData data =
        m_windows.Controller().WindowDataFor(m_pLog->Model().Record(index.row()));
    m_windows.Controller().LogRowOpened(*m_pLog, index.row());
    m_windows.ShowMessageWindowOver(data, this);
}

void CLogDlg::OnDone()
{
    m_pLog->Done();
    // Must be set before close(), because closeEvent reads it during that call and would otherwise
    // just hide the window.
    m_bEnding = true;
    close();
}

void CLogDlg::CloseForSignOff()
{
    m_bEnding = true;
    close();
}

void CLogDlg::closeEvent(QCloseEvent* event)
{
    if (!m_bEnding) {
        // Stays registered and keeps receiving records; opening its log shows it again.
        event->ignore();
        hide();
        return;
    }
    CBaseDlg::closeEvent(event);
}

void CLogDlg::keyPressEvent(QKeyEvent* event)
{
    // Not passed on, because QDialog answers Escape with reject(). Hiding leaves the log in the
    // same state as its close box does.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    CBaseDlg::keyPressEvent(event);
}

bool CLogDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Applies to the list alone: in the search text Delete still edits.
    if (watched == m_pList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnRemove();
        return true;
    }
    // Returning true keeps Enter from reaching the dialog, where it would click Search. With no
    // current row OnOpenRow does nothing, but the key is still used up.
    if (watched == m_pList && event->type() == QEvent::KeyPress &&
        (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
         static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)) {
        OnOpenRow(m_pList->currentIndex());
        return true;
    }
    return CBaseDlg::eventFilter(watched, event);
}
