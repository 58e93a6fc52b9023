#pragma once

// The messaging windows' side of the client: the messaging controller's screen. It opens the
// message, composer, log, find, online-users and user information windows, knows the current
// composer and the one online-users window, and tells the tray about held messages through
// its signals. It is made before the controller (which draws through it) and attached to the
// controller and the session once they stand; windows open only after that.

#include <QtWidgets/qtwidgetsglobal.h>

#include "messaging/ComposerRules.h"
#include "messaging/MessagingController.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class CContactEditorController;
class CLogDlg;
class IEditorBinding;
class ISessionLink;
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
        CSettingsStore& settings;
        IBrowserLauncher& browser;
    };
    explicit CMessagingWindows(const Services& services, QObject* parent = nullptr);
    ~CMessagingWindows() override;

    // The controller the windows serve and the session they reach; neither is owned, both
    // outlive the windows.
    void Attach(CMessagingController& controller, ISessionLink& session);

    CMessagingController& Controller() { return *m_pController; }
    // The contact list editor a message window's "Add" and the find window hand to; none
    // leaves those disabled.
    void SetContactEditor(CContactEditorController* editor) { m_pContactEditor = editor; }
    CContactEditorController* ContactEditor() const { return m_pContactEditor; }
    ISessionLink& Session() { return *m_pSession; }
    CSettingsStore& Settings() { return m_settings; }
    IBrowserLauncher& Browser() { return m_browser; }
    // The main window's colour for the message fields; invalid: the style's own.
    void SetBackground(const QColor& colour) { m_background = colour; }
    QColor Background() const { return m_background; }

    // A composer with an optional text (Forward) or quoted text (Reply) and its recipients;
    // it becomes the current composer.
    CSendMessageDlg* OpenComposer(const QString& text = {}, const QString& quotedText = {},
                                  const RecipientList& recipients = {});
    CSendMessageDlg* CurrentComposer() const;
    void SetCurrentComposer(CSendMessageDlg* composer);
    // The one online-users window, opened or brought forward.
    COnlineUsersDlg* OpenOnlineUsers();
    // The find window, modal; bound to a contact list editor, its "Add..." adds to it.
    void RunFind(QWidget* parent);
    void RunFind(IEditorBinding& editor, QWidget* parent);
    // A message window centred on another window (a log row opened).
    void ShowMessageWindowOver(const MessageWindowData& data, QWidget* over);
    // A user information window for an address.
    void OpenUserInfo(const QString& email, const QString& nickname, QWidget* owner = nullptr);
    // "Add to Contact List": asks for a group, then adds the person to it.
    void AddToContactList(const QString& email, const QString& nickname, QWidget* owner);
    // A private conference with one person; bFullInvitation: the invitation carries its
    // password parameter (the online users), or not (a message window).
    void RequestConference(const QString& email, const QString& nickname, bool bFullInvitation)
    {
        emit conferenceRequested(email, nickname, bFullInvitation);
    }

    // IMessagingUi
    void ShowMessageWindow(const MessageWindowData& data) override;
    int MessageWindowCount() const override;
    void NoteHeldMessage(const QString& email) override;
    void ClearHeldMessage(const QString& email) override;
    void OpenLogWindow(std::unique_ptr<CLogController> log) override;
    void RaiseLogWindow(CLogController& log) override;
    void CloseLogWindow(CLogController& log) override;

    static CLogDlg* LogWindowOf(CLogController& log);

Q_SIGNALS:
    // The tray blinks while any sender's messages are held.
    void heldMessageNoted(const QString& email);
    void heldMessageCleared(const QString& email);
    // The conferences start it (the composition connects it).
    void conferenceRequested(const QString& email, const QString& nickname, bool bFullInvitation);

private:
    // Every window opened here goes when this goes: they all reach the session through it.
    void Track(QWidget* window);

    CSettingsStore& m_settings;
    IBrowserLauncher& m_browser;
    CMessagingController* m_pController = nullptr;
    CContactEditorController* m_pContactEditor = nullptr;
    ISessionLink* m_pSession = nullptr;
    QPointer<CSendMessageDlg> m_pCurrentComposer;
    QPointer<COnlineUsersDlg> m_pOnlineUsers;
    QColor m_background;
    QList<QPointer<QWidget>> m_listWindows;
};
