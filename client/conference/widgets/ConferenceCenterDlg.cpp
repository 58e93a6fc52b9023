/*
 * Shows a CConferenceCenter in two lists and passes the user's choices back to it. Selecting a
 * conference asks the center for its users; the center's change signals then refill the lists from
 * its current data, so the window keeps no copy besides the list items. Requests that may wait for
 * the server are started from the event loop, not from inside the handler that caused them. A flag
 * mutes selection changes while the public list is being rebuilt. The window's size is read from
 * the settings on opening and written back on closing.
 */
#include "conference/widgets/ConferenceCenterDlg.h"

#include "conference/widgets/CreateConferenceDlg.h"
#include "core/SettingsStore.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Makes a flat, table-like list. Widths are matched to columns by position, and the caller chooses
// the selection mode.
QTreeWidget* MakeList(const QStringList& columns, const QList<int>& widths, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(columns);
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i, widths[i]);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setSectionsClickable(false);
    return list;
}

} // namespace

// The settings are kept by reference and used again on closing, so they must outlive the window.
CConferenceCenterDlg::CConferenceCenterDlg(std::unique_ptr<CConferenceCenter> center,
                                           const CSettingsStore& settings, QWidget* parent)
    : CBaseDlg(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_pCenter(std::move(center)), m_settings(settings)
{
    // Closing destroys the window and the center it owns, so it has to be created on the heap and
    // not used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Pick A Conference. . ."));

    m_pMenuBar = new QMenuBar(this);
    QMenu* file = m_pMenuBar->addMenu(tr("&File"));
    file->addAction(tr("E&xit"), this, &QWidget::close);
    QMenu* commands = m_pMenuBar->addMenu(tr("&Commands"));
    commands->addAction(tr("&Create"), this, &CConferenceCenterDlg::Create);
    commands->addAction(tr("&Join"), this, &CConferenceCenterDlg::Join);

    m_pPublic = MakeList({tr("Public Conferences")}, {kPublicColumnWidth}, this);
    // At most one row can be selected, which lets SelectedName() take the first one.
    m_pPublic->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pUsers = MakeList({tr("Nickname"), tr("Email")}, {100, 200}, this);
    m_pUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pPublic->setAccessibleName(tr("Public Conferences"));
    m_pUsers->setAccessibleName(tr("Users"));
    m_pJoin = new QPushButton(tr("Join"), this);
    m_pCreate = new QPushButton(tr("Create"), this);
    m_pClose = new QPushButton(tr("Close"), this);
    // Enter joins the conference selected; the buttons read from left to right.
    for (QPushButton* button : {m_pJoin, m_pCreate, m_pClose})
        button->setAutoDefault(false);
    // With auto-default off, focus on Create or Close does not make that button the default, so
    // Join keeps the Enter key.
    m_pJoin->setDefault(true);
    setTabOrder(m_pPublic, m_pUsers);
    setTabOrder(m_pUsers, m_pCreate);
    setTabOrder(m_pCreate, m_pJoin);
    setTabOrder(m_pJoin, m_pClose);

    connect(m_pJoin, &QPushButton::clicked, this, &CConferenceCenterDlg::Join);
    connect(m_pCreate, &QPushButton::clicked, this, &CConferenceCenterDlg::Create);
    connect(m_pClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_pPublic, &QTreeWidget::itemDoubleClicked, this, &CConferenceCenterDlg::Join);
    connect(m_pPublic, &QTreeWidget::itemSelectionChanged, this,
            &CConferenceCenterDlg::OnSelectionChanged);
    // Both signals are connected before OnInitDialog() schedules the first refresh, so its results
    // reach the lists.
    connect(m_pCenter.get(), &CConferenceCenter::publicNamesChanged, this,
            &CConferenceCenterDlg::FillPublic);
    connect(m_pCenter.get(), &CConferenceCenter::usersChanged, this,
            &CConferenceCenterDlg::FillUsers);
}

CConferenceCenterDlg::~CConferenceCenterDlg() = default;

void CConferenceCenterDlg::OnInitDialog()
{
    // Each side is at least 100 pixels, so a stored 0 or negative size cannot produce an unusable
    // window.
    resize(std::max(100, m_settings.Get(SettingKey::ChatCenterWidth)),
           std::max(100, m_settings.Get(SettingKey::ChatCenterHeight)));
    // The list is asked for once the window is on screen.
    QTimer::singleShot(0, this, [this] { m_pCenter->Refresh(); });
}

QString CConferenceCenterDlg::SelectedName() const
{
    const QList<QTreeWidgetItem*> selected = m_pPublic->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void CConferenceCenterDlg::FillPublic()
{
    // The name is taken before clear() deletes the items, and the selection is put back by exact
    // name. If the conference has gone from the list, nothing is selected.
    const QString selected = SelectedName();
    // Clearing and reselecting both change the selection; without this flag each refill could ask
    // for the users again.
    m_bFilling = true;
    m_pPublic->clear();
    for (const QString& name : m_pCenter->PublicNames()) {
        auto* item = new QTreeWidgetItem(m_pPublic, {name});
        if (name == selected)
            item->setSelected(true);
    }
    m_bFilling = false;
}

void CConferenceCenterDlg::FillUsers()
{
    m_pUsers->clear();
    // Constructing an item with the tree as parent adds it there and gives the tree ownership;
    // clear() deletes it on the next refill.
    for (const ConferenceUser& user : m_pCenter->Users())
        new QTreeWidgetItem(m_pUsers, {user.m_strNickname, user.m_strEmail});
}

void CConferenceCenterDlg::OnSelectionChanged()
{
    if (m_bFilling)
        return;
    // The users are asked for behind the wait dialog, after the click has been handled.
    const QPointer<CConferenceCenterDlg> self(this);
    // The name is read when the timer fires, not when the selection changed, so the center gets
    // the row selected at that moment, or an empty name if there is none.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_pCenter->Select(self->SelectedName());
    });
}

void CConferenceCenterDlg::Join()
{
    // With no row selected, this passes an empty name to the center.
    m_pCenter->Join(SelectedName());
}

void CConferenceCenterDlg::Create()
{
    CCreateConferenceDlg dialog(this);
    const QPointer<CConferenceCenterDlg> self(this);
    if (dialog.exec() != QDialog::Accepted || !self)
        return;
    m_pCenter->Create(dialog.Name(), dialog.Password(), dialog.IsPublic());
}

// Places everything by hand below the menu bar, from the current window size, so it must run after
// each resize.
void CConferenceCenterDlg::LayOut()
{
    const int top = m_pMenuBar->sizeHint().height();
    m_pMenuBar->setGeometry(0, 0, width(), top);
    const int w = width();
    const int h = height() - top;
    const QSize button = m_pClose->sizeHint();
    const int b = button.width();
    const int bh = button.height();
    const int p = kPublicColumnWidth + 2 * m_pPublic->frameWidth();
    // The lists start 2 pixels below the menu bar and end 4 above the buttons; a window too low
    // for that gives them height 0 rather than a negative one.
    const int listHeight = std::max(0, h - bh - 11);
    m_pPublic->setGeometry(5, top + 2, p, listHeight);
    // Takes the width left over, 2 pixels from the first list and 5 from the window's edge: with w
    // = 500 and p = 127 it starts at 134 and is 361 wide, ending at 495.
    m_pUsers->setGeometry(p + 7, top + 2, std::max(0, w - p - 12), listHeight);
    const int y = top + h - bh - 5;
    // Buttons are placed from the right edge, all as wide as Close prefers, with 2 pixels between
    // them: w = 500 and b = 80 put Close at 410, Join at 328 and Create at 246.
    m_pClose->setGeometry(w - b - 10, y, b, bh);
    m_pJoin->setGeometry(w - 2 * b - 12, y, b, bh);
    m_pCreate->setGeometry(w - 3 * b - 14, y, b, bh);
}

void CConferenceCenterDlg::resizeEvent(QResizeEvent* event)
{
    CBaseDlg::resizeEvent(event);
    LayOut();
}

void CConferenceCenterDlg::closeEvent(QCloseEvent* event)
{
    // The size is saved while the window still exists. reject() only calls close(), so dismissing
    // the dialog that way saves it too.
    CSettingsWriter writer(m_settings);
    writer.Set(SettingKey::ChatCenterWidth, width());
    writer.Set(SettingKey::ChatCenterHeight, height());
    event->accept();
}
