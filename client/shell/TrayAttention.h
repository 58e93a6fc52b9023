#pragma once

// The notification-area icon's attention blinking: what waits for the user (held messages,
// conference invitations, file offers), which picture shows at each blink, and what a left
// click on the icon does. The main window turns Picture() into an icon.

#include "core/Notifier.h"
#include "session/SessionUi.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

enum class TrayPicture
{
    Offline,
    Online,
    Away,
    HeldMessage,
    Invitation,
    FileOffer
};

enum class TrayClick
{
    ShowWindow,       // show and raise the main window (one waiting list was emptied)
    OpenHeldMessages, // blinking for held messages only
};

class CTrayAttention : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBlinkMs = 500; // timer 1084

    explicit CTrayAttention(QObject* parent = nullptr);

    // The user's state picture, shown when not blinking and in the off phase.
    void SetStateIcon(TrayIcon icon);

    void NoteHeldMessage(const QString& email) { Note(m_listHeldSenders, email); }
    void ClearHeldMessage(const QString& email) { Clear(m_listHeldSenders, email); }
    void NoteInvitation(const QString& text) { Note(m_listPendingInvitations, text); }
    void ClearInvitation(const QString& text) { Clear(m_listPendingInvitations, text); }
    void NoteFileOffer(const QString& text) { Note(m_listPendingFileOffers, text); }
    void ClearFileOffer(const QString& text) { Clear(m_listPendingFileOffers, text); }

    // A left click: what the window must do. ShowWindow has already emptied the list of the
    // most urgent kind that waits.
    TrayClick LeftClick();
    // A click on a desktop notice of this kind: what a left click on the icon does while
    // that kind waits (held messages open; otherwise that kind's list empties and the window
    // shows).
    TrayClick NoticeClick(NoticeKind kind);

    bool IsBlinking() const { return m_bBlinking; }
    TrayPicture Picture() const { return m_picture; }
    QStringList HeldSenders() const { return m_listHeldSenders; }
    QStringList PendingInvitations() const { return m_listPendingInvitations; }
    QStringList PendingFileOffers() const { return m_listPendingFileOffers; }

public Q_SLOTS:
    void OnBlinkTimer(); // timer 1084

Q_SIGNALS:
    void pictureChanged(TrayPicture picture);

private:
    void Note(QStringList& list, const QString& text);
    void Clear(QStringList& list, const QString& text);
    void AfterClear();
    TrayPicture StatePicture() const;
    TrayPicture AttentionPicture() const;
    void Show(TrayPicture picture);

    TrayIcon m_stateIcon = TrayIcon::Offline;
    QStringList m_listHeldSenders;
    QStringList m_listPendingInvitations;
    QStringList m_listPendingFileOffers;
    bool m_bBlinking = false;
    bool m_bPhaseOn = false;
    TrayPicture m_picture = TrayPicture::Offline;
    QTimer m_timerBlink; // 1084
};
