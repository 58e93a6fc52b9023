/*
 * Runs the main window: it lays out the banner, status box, away button, contact pane and status
 * line, and turns menu, tray and notice events into calls on the session and the other components.
 * The constructor builds what needs no session, Attach then connects the components, and Start
 * begins the sign-on, in that order. In the other direction the session uses the window as its
 * screen for status text, login questions, waits and the tray icon. Menu entries reach their
 * targets through OnCommand, and quitting goes through closeEvent, which may refuse.
 */
#include "shell/widgets/MainDlg.h"

#include "Packet.h"
#include "app/QuorvantisClient.h"
#include "contacts/widgets/ContactListCtrl.h"
#include "filexfer/widgets/FileTransferWindows.h"
#include "messaging/LogRules.h"
#include "messaging/widgets/MessagingWindows.h"
#include "messaging/widgets/SendMessageDlg.h"
#include "session/SessionTexts.h"
#include "session/SessionWnd.h"
#include "shell/widgets/AboutDlg.h"
#include "shell/widgets/AniGIF.h"
#include "core/BrowserLauncher.h"
#include "shell/widgets/ChangePasswordDlg.h"
#include "shell/widgets/LoginDlg.h"
#include "shell/MainWindowRules.h"
#include "shell/widgets/NewUserDlg.h"
#include "shell/Registration.h"
#include "core/RememberedPassword.h"
#include "core/SettingsStore.h"
#include "core/ShellLog.h"
#include "shell/ShellTexts.h"
#include "shell/widgets/StatusLine.h"
#include "shell/widgets/WaitDlg.h"
#include "shell/widgets/WelcomeDlg.h"
#include "ui/IconButton.h"
#include "ui/IconStore.h"
#include "core/WindowPlacement.h"
#include "ui/WindowPlacer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

using namespace MainWindowRules;

namespace {

const char* const kBannerName = "MainWnd";
const char* const kBannerPicturePath = "/search/bms.cgi?group=qvim&x-factor=9";
const char* const kBannerClickPath = "/search/click.cgi?group=qvim&x-factor=9";

// The switch has no default, so a compiler can warn when a TrayPicture value is left out. Offline
// leaves the switch and shares the last return with any unlisted value.
IconId TrayPictureIcon(TrayPicture picture)
{
    switch (picture) {
    case TrayPicture::Online:
        return IconId::TrayOnline;
    case TrayPicture::Away:
        return IconId::TrayAway;
    case TrayPicture::HeldMessage:
        return IconId::TrayMessage;
    case TrayPicture::Invitation:
        return IconId::TrayInvitation;
    case TrayPicture::FileOffer:
        return IconId::TrayFileOffer;
    case TrayPicture::Offline:
        break;
    }
    return IconId::TrayOffline;
}

} // namespace

// Builds the controls, menus and tray icon. The contact pane is made only in Attach, which is why
// PlaceControls, SetContactListFont and FocusConferenceButton test m_pPane.
CMainDlg::CMainDlg(const MainDlgServices& services, QWidget* owner)
    : QMainWindow(owner, Qt::Window), m_settings(services.settings), m_sounds(services.sounds),
      m_browser(services.browser), m_password(services.password)
{
    setWindowTitle(tr("Quorvantis"));
    setWindowIcon(CIconStore::ApplicationIcon());
    setMinimumSize(kMinWidth, kMinHeight);

    // The list's "Arial": the font file in the working folder when there is one; otherwise
    // fontconfig offers its metric-compatible substitute under the same name.
    if (QFileInfo::exists(QStringLiteral("arial.ttf")))
        m_nArialFont = QFontDatabase::addApplicationFont(QStringLiteral("arial.ttf"));

    m_pClient = new QWidget(this);
    setCentralWidget(m_pClient);
    // The controls sit in no layout; eventFilter sees each resize of this widget and places them
    // by hand.
    m_pClient->installEventFilter(this);

    m_pBanner = new CAniGIF(m_pClient);
    m_pBanner->SetOpenUrl([this](const QUrl& url) { OpenInBrowser(m_browser, url.toString()); });
    m_pBanner->SetNames(QLatin1String(kBannerName), QLatin1String(kBannerPicturePath),
                        QLatin1String(kBannerClickPath));

    m_pStatusLabel = new QLabel(tr("Status:"), m_pClient);
    m_pStatusBox = new QComboBox(m_pClient);
    m_pStatusLabel->setBuddy(m_pStatusBox);
    m_pStatusBox->setAccessibleName(tr("Status"));
    // Qt emits activated only for a choice by the user, so filling or selecting from code does not
    // reach the session as a status change.
    connect(m_pStatusBox, &QComboBox::activated, this, &CMainDlg::OnStatusBoxActivated);

    m_pAwayButton = new CIconButton(m_pClient);
    m_pAwayButton->setAccessibleName(tr("Away"));
    m_pAwayButton->setToolTip(tr("Away"));
    SetAwayButton(false);

    m_pStatusLine = new CStatusLine(m_pClient);

    // Section "Preferences": the status list's background (and the pane's, below).
    const auto rgb = m_settings.BackgroundColour();
    // Without a stored colour the palette's window colour serves here, and Attach leaves the
    // pane's own background alone.
    m_background =
        rgb ? QColor(rgb->red, rgb->green, rgb->blue) : palette().color(QPalette::Window);
    QPalette listPalette = m_pStatusBox->view()->palette();
    listPalette.setColor(QPalette::Base, m_background);
    m_pStatusBox->view()->setPalette(listPalette);

    BuildMenus();


    // The notification area; without one the window simply stays a window.
    connect(&m_attention, &CTrayAttention::pictureChanged, this, &CMainDlg::ShowTrayPicture);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_pTray = std::make_unique<QSystemTrayIcon>();
        connect(m_pTray.get(), &QSystemTrayIcon::activated, this, &CMainDlg::OnTrayActivated);
    }
    m_strToolTip = SessionTexts::TrayToolTip(QString());
    // The picture is set before show(), because a tray icon without one has nothing to display.
    ShowTrayPicture(TrayPicture::Offline);
    if (m_pTray) {
        m_pTray->setToolTip(m_strToolTip);
        m_pTray->show();
    }

    SetStatusEntries({StatusEntry::Offline}, StatusEntry::Offline);
    SetStatus(SessionTexts::NotConnected(), false, 0);
    RestoreGeometry();
    SetAlwaysOnTop(false);
    m_bVisible = true;
}

// Connects the window to the session and the other components. Only pointers are kept, so the
// three objects have to stay alive as long as the window uses them. Session(), Contacts(), Start,
// the commands and closeEvent use these pointers without a test and must not run earlier.
void CMainDlg::Attach(CQuorvantisClient& client, CMessagingWindows& messaging,
                      CFileTransferWindows& transfers)
{
    m_pCore = &client;
    m_pSession = &client.Session();
    m_pMessaging = &messaging;
    m_pTransfers = &transfers;
    CBaseDlg::SetMailboxDrain([session = m_pSession] { session->DrainNotifications(); });
    connect(m_pAwayButton, &QPushButton::clicked, m_pSession, &CSessionWnd::OnAwayButton);

    m_pPane = new CContactListCtrl(&client.Contacts(), &client.ContactCommands(), m_pClient);
    if (m_settings.BackgroundColour())
        m_pPane->SetBackgroundColour(m_background);
    m_pPane->show();
    // The pane was created after the status line and so lies above it; raising the line puts it on
    // top again wherever the two overlap.
    m_pStatusLine->raise();
    // The window opens with the keyboard in the contact list, not on the banner above it.
    m_pPane->setFocus(Qt::OtherFocusReason);
    // Hands the pane the font remembered so far, since a call made before the pane existed could
    // only store it.
    SetContactListFont(m_strFontName, m_nFontSize);
    // Adding the pane does not resize the client area, so no event would give it its place.
    PlaceControls();
    m_pSession->SetPref(LongPref::PopupMessages, 1); // nothing is sent while signed off
    connect(&client.Notices(), &CDesktopNotices::activated, this, &CMainDlg::OnNoticeActivated);
    connect(&client.Notices(), &CDesktopNotices::unreadCountChanged, this,
            &CMainDlg::SetUnreadCount);
    // The signal reports later changes, so the count as it stands now is read once here.
    SetUnreadCount(client.Notices().UnreadCount());
}

CMainDlg::~CMainDlg()
{
    // Removes the hook set in Attach, which is shared by the CBaseDlg windows and would otherwise
    // keep its plain session pointer after this window has gone.
    CBaseDlg::SetMailboxDrain({});
    if (m_pTray)
        m_pTray->hide();
    // addApplicationFont returns -1 when it fails, so only a font that was really added is
    // removed.
    if (m_nArialFont >= 0)
        QFontDatabase::removeApplicationFont(m_nArialFont);
}

CSessionWnd& CMainDlg::Session()
{
    return m_pCore->Session();
}

CContactList& CMainDlg::Contacts()
{
    return m_pCore->Contacts();
}

// Begins the sign-on, on a first run after the welcome and registration dialogs. These are modal,
// so the sign-on waits until both have closed; registered stays empty unless an account was made.
void CMainDlg::Start()
{
    QString registered;
    if (m_settings.Get(SettingKey::FirstTime) != 0) {
        CWelcomeDlg welcome(m_settings, qEnvironmentVariable("http_proxy"), this);
        RunModal(welcome);
        if (const auto account = RunNewUserDialog())
            registered = account->email; // the login dialog offers the new address
        // Cleared even when registration was cancelled, so the first-run dialogs are not offered
        // again at the next start.
        m_settings.Set(SettingKey::FirstTime, 0);
    }
    m_pSession->SignOn(1, registered);
}

// --- Building ----------------------------------------------------------------------------------

QAction* CMainDlg::AddCommand(QMenu* menu, int command, const QString& text)
{
    QAction* action = menu->addAction(text);
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    // The map lets EnableSignedOnMenus and CheckPopupMessages find an entry by its command number.
    // A second insert under the same number would replace the first.
    m_actions.insert(command, action);
    return action;
}

void CMainDlg::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    AddCommand(file, kCmdLoginNewUser, tr("Login &New User..."));
    AddCommand(file, kCmdLogoff, tr("&Logoff"));
    AddCommand(file, kCmdRegister, tr("Register..."));
    file->addSeparator();
    AddCommand(file, kCmdHideWindow, tr("&Hide Window"));
    AddCommand(file, kCmdExit, tr("E&xit"));

    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    AddCommand(tools, kCmdAddFriend, tr("&Add A Friend"));
    AddCommand(tools, kCmdFindFriend, tr("&Find A Friend"));
    AddCommand(tools, kCmdBrowseOnline, tr("&Browse Online Users"));
    AddCommand(tools, kCmdJoinConference, tr("&Join / Create Conference"));
    AddCommand(tools, kCmdEntireLog, tr("Entire &Log"));
    tools->addSeparator();
    // Qt flips a checkable action before triggered arrives, and the command then flips the
    // preference. CheckPopupMessages sets the mark directly and, as setChecked does not emit
    // triggered, runs no command.
    AddCommand(tools, kCmdPopupMessages, tr("Popup &Messages"))->setCheckable(true);
    AddCommand(tools, kCmdChangePassword, tr("&Change Password"));
    AddCommand(tools, kCmdPreferences, tr("&Preferences"));

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    AddCommand(help, kCmdOnlineHelp, tr("&Online Help"));
    AddCommand(help, kCmdAbout, tr("&About..."));

    // Has to follow the Tools entries, because the lookup in m_actions gives a null pointer for a
    // missing command. Passing false also skips the contact list, which cannot be reached before
    // Attach.
    EnableSignedOnMenus(false);

    // In place of the system menu's entry: the window's own context menu.
    auto* loginNewUser = new QAction(tr("Login New User..."), this);
    connect(loginNewUser, &QAction::triggered, this, [this] { OnCommand(kCmdSystemLoginNewUser); });
    m_pClient->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_pClient->addAction(loginNewUser);

    m_pTrayMenu = std::make_unique<QMenu>();
    // These entries stay out of m_actions: their commands are also in the menu bar, and inserting
    // them again would replace those actions in the map.
    auto trayItem = [this](int command, const QString& text) {
        QAction* action = m_pTrayMenu->addAction(text);
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    };
    trayItem(kCmdLoginNewUser, tr("Login New User..."));
    trayItem(kCmdLogoff, tr("Logout"));
    trayItem(kCmdAbout, tr("About..."));
    m_pTrayMenu->addSeparator();
    trayItem(kCmdExit, tr("Quit"));
}

// --- Placement and geometry ---------------------------------------------------------------------

bool CMainDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed; it still goes on to the client area after the controls are
    // placed.
    if (watched == m_pClient && event->type() == QEvent::Resize)
        PlaceControls();
    return QMainWindow::eventFilter(watched, event);
}

void CMainDlg::PlaceControls()
{
    // The qualified name is needed because this member function hides the free function of the
    // same name. The label's width and the box's height are passed in since they vary with font
    // and style.
    const ControlPlacement p = MainWindowRules::PlaceControls(
        m_pClient->width(), m_pClient->height(), m_pStatusLabel->sizeHint().width(),
        m_pStatusBox->sizeHint().height());
    m_pBanner->setGeometry(p.banner);
    m_pStatusLabel->setGeometry(p.statusLabel);
    m_pStatusBox->setGeometry(p.statusBox);
    m_pAwayButton->setGeometry(p.awayButton);
    if (m_pPane)
        m_pPane->setGeometry(p.pane);
    m_pStatusLine->setGeometry(p.statusLine);
}

void CMainDlg::RestoreGeometry()
{
    // The size comes first because the search for the screen area below uses size(). A stored
    // value below the minimum opens at the minimum.
    resize(qMax(kMinWidth, m_settings.Get(SettingKey::Width)),
           qMax(kMinHeight, m_settings.Get(SettingKey::Height)));
    // The stored frame position on the screen it belongs to, whole on that screen.
    const QPoint stored(m_settings.Get(SettingKey::LastX), m_settings.Get(SettingKey::LastY));
    const QList<QRect> areas = WindowPlacer::AvailableAreas();
    // When no area is found, a 1024 x 768 area at the origin stands in, so that clamping has a
    // rectangle to work with.
    QRect usable = WindowPlacement::AreaFor(QRect(stored, size()), areas);
    if (usable.isEmpty())
        usable = QRect(0, 0, 1024, 768);
    const QPoint at = ClampPosition(stored.x(), stored.y(), usable);
    move(WindowPlacer::KeptOnScreen(this, at).topLeft());
}

void CMainDlg::SaveGeometry()
{
    // The position of the frame and the size inside it, so the window opens as it was.
    CSettingsWriter writer(m_settings);
    writer.Set(SettingKey::Width, width());
    writer.Set(SettingKey::Height, height());
    writer.Set(SettingKey::LastX, pos().x());
    writer.Set(SettingKey::LastY, pos().y());
}

// --- The session's screen ----------------------------------------------------------------------

void CMainDlg::SetStatus(const QString& text, bool scroll, int revertMs)
{
    m_pStatusLine->SetStatus(text, scroll, revertMs);
}

void CMainDlg::ShowMessage(const QString& text)
{
    // A box that did not belong to the active modal dialog could end up behind it. With no such
    // dialog the main window is the parent, but only while visible; otherwise the box stands
    // alone.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = isVisible() ? this : nullptr;
    QMessageBox box(QMessageBox::Information, tr("Quorvantis"), text, QMessageBox::Ok, parent);
    box.exec();
}

// Blocks in the dialog's own event loop until it closes; no value means the user cancelled. The
// dialog lives on this stack frame, so its fields can still be read after exec returns.
std::optional<LoginAnswer> CMainDlg::AskLogin(const LoginRequest& request)
{
    CLoginDlg dlg(m_settings, this);
    dlg.SetFields(request, m_pSession->RecentUsers());
    dlg.SetNewUserHandler([this] { return RunNewUserDialog(); });
    dlg.SetPasswordKeeper([this](const QString& password) { m_password.Remember(password); });
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.Answer();
}

std::optional<LoginAnswer> CMainDlg::RunNewUserDialog()
{
    // Declared before the dialog, whose callback holds a reference to it: locals are destroyed in
    // reverse order, so the dialog goes first.
    CRegistration registration(*this, *m_pSession, m_settings);
    CNewUserDlg dlg([&registration](const RegistrationFields& f) { return registration.Submit(f); },
                    this);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return LoginAnswer{dlg.Email(), dlg.Password()};
}

void CMainDlg::ShowMainWindow()
{
    ShowNormally();
}

// One run of the wait dialog. It lives on RunWaitDialog's stack, so a close request, Cancel,
// Escape or the close box only ever end it there, whatever order they come in.
struct CMainDlg::WaitRun
{
    QEventLoop loop;
    QPointer<CWaitDlg> dlg;
    // The run that was current when this one started, which links nested waits into a stack; null
    // for the outermost.
    WaitRun* outer = nullptr;
    bool ended = false;
    bool answered = false;

    void End(bool byAnswer)
    {
        // The first call decides the result. Later ones, such as the one caused by deleting the
        // dialog, must not turn an answer into a cancel.
        if (ended)
            return;
        ended = true;
        answered = byAnswer;
        if (dlg)
            dlg->hide();
        // quit() has no effect on a loop that is not running yet, which is why RunWaitDialog also
        // tests ended before it calls exec.
        loop.quit();
    }
};

QWidget* CMainDlg::WaitOwner()
{
    // The window whose request waits: a modal dialog if one runs (registration), else the
    // window the user used last (a log, the online users), else this one.
    QWidget* owner = QApplication::activeModalWidget();
    // Another wait dialog is not accepted as the owner, because a child wait would be deleted
    // together with it.
    if (!owner || qobject_cast<CWaitDlg*>(owner) || !owner->isVisible())
        owner = CBaseDlg::RecentWindow();
    if (!owner || qobject_cast<CWaitDlg*>(owner))
        owner = this;
    return owner;
}

bool CMainDlg::RunWaitDialog()
{
    // A guarded pointer, because the owner may be destroyed while the loop below runs; it is then
    // null and is not raised afterwards.
    QPointer<QWidget> owner = WaitOwner();
    WaitRun run;
    // The innermost run becomes the current one. If wait B starts during wait A, CloseWaitDialog
    // ends B, and it can reach A only after B has returned and put A back.
    run.outer = m_pWaitRun;
    m_pWaitRun = &run;

    // Owned by the window that waits: when that window goes, the wait ends with it.
    auto* dlg = new CWaitDlg(owner->isVisible() ? owner.data() : nullptr);
    run.dlg = dlg;
    dlg->setWindowModality(Qt::ApplicationModal);
    // With the run's loop as context object, both connections end with the run, so neither lambda
    // can be called with a dangling reference to it.
    connect(dlg, &QDialog::finished, &run.loop,
            [&run](int result) { run.End(result == QDialog::Accepted); });
    connect(dlg, &QObject::destroyed, &run.loop, [&run] { run.End(false); });
    // Showing may already hand over the answer (it ends the run before the loop starts).
    dlg->show();
    if (!run.ended)
        run.loop.exec(QEventLoop::DialogExec);

    // Restored before run leaves the stack, so m_pWaitRun does not point to a finished wait.
    m_pWaitRun = run.outer;
    // Deleting the dialog emits destroyed, which calls End(false) again; the run has already
    // ended, so answered keeps its value. If the dialog went with its owner, the pointer is null
    // and delete does nothing.
    delete run.dlg.data();
    // The window that waited comes back to the front, not the main window.
    if (owner && owner->isVisible()) {
        owner->raise();
        owner->activateWindow();
    }
    return run.answered;
}

void CMainDlg::CloseWaitDialog()
{
    // Only a wait that runs now ends; an answer that comes when none runs ends nothing later.
    if (m_pWaitRun)
        m_pWaitRun->End(true);
}

void CMainDlg::SetTrayIcon(TrayIcon icon, const QString& toolTip)
{
    // Kept without the unread count, so TrayToolTip can combine it with a new count whenever
    // either of them changes.
    m_strToolTip = toolTip;
    if (m_pTray)
        m_pTray->setToolTip(TrayToolTip());
    m_attention.SetStateIcon(icon);
}

QString CMainDlg::TrayToolTip() const
{
    return NoticeTexts::UnreadToolTip(m_strToolTip, m_nUnread);
}

void CMainDlg::SetUnreadCount(int count)
{
    m_nUnread = count;
    setWindowTitle(NoticeTexts::UnreadTitle(tr("Quorvantis"), count));
    if (m_pTray)
        m_pTray->setToolTip(TrayToolTip());
}

void CMainDlg::ShowTrayPicture(TrayPicture picture)
{
    if (m_pTray)
        m_pTray->setIcon(CIconStore::Icon(TrayPictureIcon(picture)));
}

void CMainDlg::SetStatusEntries(const QList<StatusEntry>& entries, StatusEntry selected)
{
    // Row i of the box stands for entry i of this list; OnStatusBoxActivated and SelectStatusEntry
    // rely on both being replaced together. Signals are blocked because clearing and refilling
    // moves the current index.
    m_listEntries = entries;
    const QSignalBlocker block(m_pStatusBox);
    m_pStatusBox->clear();
    for (StatusEntry entry : entries)
        m_pStatusBox->addItem(SessionTexts::StatusEntryText(entry));
    SelectStatusEntry(selected);
}

void CMainDlg::SelectStatusEntry(StatusEntry entry)
{
    // indexOf gives -1 for an entry that is not on offer, and the selection then stays as it is.
    const qsizetype index = m_listEntries.indexOf(entry);
    if (index >= 0) {
        const QSignalBlocker block(m_pStatusBox);
        m_pStatusBox->setCurrentIndex(int(index));
    }
}

void CMainDlg::OnStatusBoxActivated(int index)
{
    if (index >= 0 && index < m_listEntries.size())
        m_pSession->OnStatusEntryChosen(m_listEntries.at(index));
}

void CMainDlg::FocusConferenceButton()
{
    if (QWidget* button = m_pPane ? m_pPane->ConferenceButton() : nullptr)
        button->setFocus(Qt::OtherFocusReason);
}

void CMainDlg::SetAwayButton(bool away)
{
    if (away)
        m_pAwayButton->SetIcons(IconId::AwayAway, IconId::AwayAwayOver);
    else
        m_pAwayButton->SetIcons(IconId::AwayPresent, IconId::AwayPresentOver);
    // The accessible name stays "Away" in both states, so the description is what tells a screen
    // reader which one applies.
    m_pAwayButton->setAccessibleDescription(away ? tr("Away") : tr("Present"));
    m_pAwayButton->update();
}

void CMainDlg::EnableSignedOnMenus(bool enabled)
{
    // Signed on: the pane leaves its sign-on prompt even for a user without groups (whose
    // list would otherwise keep offering to sign on).
    if (enabled && Contacts().GetState() == 0)
        Contacts().SetState(1);
    m_actions.value(kCmdPopupMessages)->setEnabled(enabled);
    m_actions.value(kCmdChangePassword)->setEnabled(enabled);
}

void CMainDlg::CheckPopupMessages(bool checked)
{
    m_actions.value(kCmdPopupMessages)->setChecked(checked);
}

void CMainDlg::SetAlwaysOnTop(bool onTop)
{
    // An unchanged value can be skipped only once the native window exists; before that the flag
    // is still passed to the widget.
    if (onTop == m_bAlwaysOnTop && windowHandle())
        return;
    m_bAlwaysOnTop = onTop;
    // QWidget::setWindowFlag hides a window that is showing, so once there is a native window the
    // flag is set on that instead.
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, onTop);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (!onTop && isVisible())
        raise();
}

void CMainDlg::SetContactListFont(const QString& family, int pointSize)
{
    m_strFontName = family;
    m_nFontSize = pointSize;
    if (m_pPane)
        m_pPane->SetListFont(family, pointSize);
}

void CMainDlg::CloseWindow(SessionWindow window)
{
    // The conferences close their center themselves.
    if (window == SessionWindow::FileTransfer && m_pTransfers)
        m_pTransfers->CloseWindow();
    if (window == SessionWindow::Composer && m_pMessaging) {
        if (CSendMessageDlg* composer = m_pMessaging->CurrentComposer())
            composer->close();
    }
}

// --- Commands -----------------------------------------------------------------------------------

void CMainDlg::RunModal(QDialog& dialog)
{
    dialog.exec();
}

void CMainDlg::OnCommand(int command)
{
    // The menu bar, the context menu and the tray menu all end here, as do tray and notice clicks
    // that open the held messages.
    switch (command) {
    case kCmdLoginNewUser:
    case kCmdSystemLoginNewUser:
        if (m_pSession->IsSignedOn())
            m_pSession->LogOff();
        m_pSession->SignOn(0, QString());
        break;
    case kCmdLogoff:
        m_pSession->LogOff();
        break;
    case kCmdRegister:
        m_pSession->LogOff();
        RunNewUserDialog();
        break;
    case kCmdExit:
        // Goes through closeEvent, so the user may still be asked and the program may keep
        // running.
        close();
        break;
    case kCmdHideWindow:
    case kCmdHide:
        HideWindow();
        break;
    case kCmdShowNormal:
        ShowNormally();
        break;
    case kCmdPopupMessages:
        // Any value other than 0 counts as on: 1 becomes 0, and 0 becomes 1.
        m_pSession->SetPref(LongPref::PopupMessages,
                            m_pSession->GetPref(LongPref::PopupMessages) != 0 ? 0 : 1);
        break;
    case kCmdChangePassword:
        ChangePassword();
        break;
    case kCmdPreferences:
        m_pCore->Prefs().OpenPreferences();
        break;
    case kCmdOnlineHelp:
        OpenOnlineHelp(m_browser);
        break;
    case kCmdAbout: {
        CAboutDlg about(this);
        RunModal(about);
        break;
    }
    case kCmdHeldMessages:
        m_pCore->Messaging().ShowHeldMessages();
        emit heldMessagesRequested();
        break;
    case kCmdEntireLog:
        m_pCore->Messaging().OpenLog(AllLogKey(), QString());
        break;
    case kCmdBrowseOnline:
        m_pMessaging->OpenOnlineUsers();
        break;
    case kCmdAddFriend:
        m_pCore->ContactEditor().OpenContactListEditor(
            CContactEditorController::EditorMode::Normal);
        break;
    case kCmdFindFriend:
        m_pCore->ContactEditor().OpenContactListEditor(CContactEditorController::EditorMode::Find);
        break;
    case kCmdJoinConference:
        m_pCore->Conferences().OpenCenter();
        break;
    default:
        qCDebug(lcShell) << "command not available yet" << command;
        break;
    }
}

void CMainDlg::ChangePassword()
{
    // The menu entry is switched through EnableSignedOnMenus; this test also covers a call that
    // comes by another route.
    if (!m_pSession->IsSignedOn())
        return;
    CChangePasswordDlg dlg(
        m_pSession->Password(),
        [this](const QString&, const QString& newPassword) {
            // The old password is left unused because the dialog has already checked it against
            // the one passed in above.
            m_pSession->ChangePassword(newPassword);
        },
        this);
    RunModal(dlg);
}

// --- Showing, hiding, quitting -----------------------------------------------------------------

void CMainDlg::HideWindow()
{
    // Follows the request rather than the widget's state: it is false even when the window is only
    // minimised for lack of a tray icon.
    m_bVisible = false;
    if (m_pTray)
        hide();
    else
        showMinimized(); // with no notification area a hidden window could not come back
}

void CMainDlg::ShowNormally()
{
    // Read before showNormal(), after which the window no longer counts as hidden.
    const bool wasHidden = !isVisible();
    m_bVisible = true;
    showNormal();
    if (wasHidden)
        PlaceControls();
    raise();
    activateWindow();
}

void CMainDlg::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Recorded so that WaitOwner can find the window the user used last, which may be this one.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        CBaseDlg::NoteRecentWindow(this);
    // Without a tray icon HideWindow itself minimises, so this must not react then. The work is
    // put off to the event loop, so the state is not changed again while its own change is being
    // handled.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_pTray) {
        // Minimising hides the window; the notification area brings it back.
        QTimer::singleShot(0, this, [this] {
            // Clears the minimised state before hiding. The change event this causes finds
            // isMinimized() false and does not start the cycle again.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            HideWindow();
        });
    }
}

void CMainDlg::OnTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger) {
        // m_attention decides what the click means: open the held messages, or just bring the
        // window back.
        if (m_attention.LeftClick() == TrayClick::OpenHeldMessages) {
            OnCommand(kCmdHeldMessages);
            return;
        }
        ShowNormally();
        SetAlwaysOnTop(m_bAlwaysOnTop);
    } else if (reason == QSystemTrayIcon::Context) {
        // Applies the style and font first, so the size hint is right even before the menu has
        // been shown for the first time.
        m_pTrayMenu->ensurePolished();
        const QSize size = m_pTrayMenu->sizeHint();
        const int items = int(m_pTrayMenu->actions().size());
        // An average height, in which the separator counts as an item: the five actions with a
        // hint of 110 pixels give 22 each. The test avoids a division by zero for an empty menu.
        const int itemHeight = items > 0 ? size.height() / items : size.height();
        m_pTrayMenu->popup(TrayMenuPosition(QCursor::pos(), size.width(), items, itemHeight));
    }
}

void CMainDlg::OnNoticeActivated(NoticeKind kind)
{
    // Handled like a left click on the tray icon, except that the kind of notice also has a say.
    if (m_attention.NoticeClick(kind) == TrayClick::OpenHeldMessages) {
        OnCommand(kCmdHeldMessages);
        return;
    }
    ShowNormally();
    SetAlwaysOnTop(m_bAlwaysOnTop);
}

void CMainDlg::closeEvent(QCloseEvent* event)
{
    // The quit was already confirmed, so a further close request passes without a second question,
    // logoff or save.
    if (m_bQuitting) {
        event->accept();
        return;
    }
    if (AskBeforeQuit(m_pSession->GetPref(LongPref::AskBeforeExit))) {
        QMessageBox box(QMessageBox::Question, tr("Quorvantis"), ShellTexts::QuitQuestion(),
                        QMessageBox::Yes | QMessageBox::No, isVisible() ? this : nullptr);
        // Enter therefore keeps the program running, and any answer other than Yes counts as No.
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    // Set before the logoff, so that a close request arriving while it runs is accepted at the top
    // instead of asking again.
    m_bQuitting = true;
    if (m_pSession->IsSignedOn())
        m_pSession->LogOff();
    SaveGeometry();
    event->accept();
}
