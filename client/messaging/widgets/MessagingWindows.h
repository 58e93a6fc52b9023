#pragma once

// The messaging windows' side of the client: it owns the messaging controller, opens the
// message, composer, log, find and online-users windows for it, and knows the current
// composer and the one online-users window. The main window creates one and hands it the
// tray's held-message notification.

#include <QtWidgets/qtwidgetsglobal.h>

#include "messaging/ComposerRules.h"
#include "messaging/MessagingController.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class CLogDlg;
class COnlineUsersDlg;
class CSendMessageDlg;
class IBrowserLauncher;
class QWidget;

class CMessagingWindows : public QObject, public IMessagingUi
{
    Q_OBJECT

public:
    struct Services
    {
        CSessionWnd& session;
        ISessionUi& sessionUi;
        ISoundPlayer& sounds;
        CSettingsStore& settings;
        IBrowserLauncher& browser;
    };
    explicit CMessagingWindows(const Services& services, QObject* parent = nullptr);
    ~CMessagingWindows() override;

    CMessagingController& Controller() { return *m_pController; }
    CSettingsStore& Settings() { return m_settings; }
    IBrowserLauncher& Browser() { return m_browser; }
    // The main window's colour for the message fields; invalid: the style's own.
    void SetBackground(const QColor& colour) { m_background = colour; }
    QColor Background() const { return m_background; }
    // The tray's notification of held messages (the main window's).
    void SetHeldMessageHooks(std::function<void(const QString&)> note,
                             std::function<void(const QString&)> clear);

    // A composer with an optional text (Forward) or quoted text (Reply) and its recipients;
    // it becomes the current composer.
    CSendMessageDlg* OpenComposer(const QString& text = {}, const QString& quotedText = {},
                                  const RecipientList& recipients = {});
    CSendMessageDlg* CurrentComposer() const;
    void SetCurrentComposer(CSendMessageDlg* composer);
    // The one online-users window, opened or brought forward.
    COnlineUsersDlg* OpenOnlineUsers();
    // The find window, modal.
    void RunFind(QWidget* parent);
    // A message window centred on another window (a log row opened).
    void ShowMessageWindowOver(const MessageWindowData& data, QWidget* over);
    // A user information window for an address.
    void OpenUserInfo(const QString& email, const QString& nickname, QWidget* owner = nullptr);

    // IMessagingUi
    void ShowMessageWindow(const MessageWindowData& data) override;
    void NoteHeldMessage(const QString& email) override;
    void ClearHeldMessage(const QString& email) override;
    void OpenLogWindow(std::unique_ptr<CLogController> log) override;
    void RaiseLogWindow(CLogController& log) override;
    void CloseLogWindow(CLogController& log) override;

    static CLogDlg* LogWindowOf(CLogController& log);

private:
    // Every window opened here goes when this goes: they all reach the session through it.
    void Track(QWidget* window);

    ISessionUi& m_sessionUi;
    CSettingsStore& m_settings;
    IBrowserLauncher& m_browser;
    std::unique_ptr<CMessagingController> m_pController;
    std::function<void(const QString&)> m_fnNoteHeld;
    std::function<void(const QString&)> m_fnClearHeld;
    QPointer<CSendMessageDlg> m_pCurrentComposer;
    QPointer<COnlineUsersDlg> m_pOnlineUsers;
    QColor m_background;
    QList<QPointer<QWidget>> m_listWindows;
};
