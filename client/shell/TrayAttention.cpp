/*
 * Keeps three lists of what waits for the user and blinks between the state picture and an
 * attention picture while blinking is on. Notes start the timer, its ticks choose the picture, and
 * clears and clicks empty lists and then let AfterClear decide whether blinking stops. Picture
 * changes go through Show, which signals only real changes.
 */
#include "shell/TrayAttention.h"

CTrayAttention::CTrayAttention(QObject* parent) : QObject(parent)
{
    m_timerBlink.setInterval(kBlinkMs);
    connect(&m_timerBlink, &QTimer::timeout, this, &CTrayAttention::OnBlinkTimer);
}

void CTrayAttention::SetStateIcon(TrayIcon icon)
{
    m_stateIcon = icon;
    if (!m_bBlinking || !m_bPhaseOn)
        Show(StatePicture());
}

// A text already listed is not added twice, but still restarts the blink. Nothing is drawn here:
// the attention picture appears at the next tick, kBlinkMs after the latest note.
void CTrayAttention::Note(QStringList& list, const QString& text)
{
    if (!list.contains(text))
        list.append(text);
    m_bBlinking = true;
    m_bPhaseOn = true;
    m_timerBlink.start(); // restarts a running timer
}

void CTrayAttention::Clear(QStringList& list, const QString& text)
{
    list.removeAll(text);
    AfterClear();
}

void CTrayAttention::AfterClear()
{
    if (!m_listHeldSenders.isEmpty() || !m_listPendingInvitations.isEmpty() ||
        !m_listPendingFileOffers.isEmpty())
        return; // something still waits: blinking goes on
    m_bBlinking = false;
    m_timerBlink.stop();
    Show(StatePicture());
}

void CTrayAttention::OnBlinkTimer()
{
    Show(m_bPhaseOn ? AttentionPicture() : StatePicture());
    // The flag selects the picture for the next tick, not the one on screen.
    m_bPhaseOn = !m_bPhaseOn;
}

// Held messages alone leave their list and the blinking as they are. Otherwise one list is emptied
// per click: with a file offer, an invitation and a held message waiting, the first click clears
// the offers, the second the invitations, and the third returns OpenHeldMessages.
TrayClick CTrayAttention::LeftClick()
{
    const bool othersWait =
        !m_listPendingInvitations.isEmpty() || !m_listPendingFileOffers.isEmpty();
    if (m_bBlinking && !othersWait)
        return TrayClick::OpenHeldMessages;
    if (!m_listPendingFileOffers.isEmpty())
        m_listPendingFileOffers.clear();
    else if (!m_listPendingInvitations.isEmpty())
        m_listPendingInvitations.clear();
    else
        m_listHeldSenders.clear();
    AfterClear();
    return TrayClick::ShowWindow;
}

TrayClick CTrayAttention::NoticeClick(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::HeldMessage:
        // Returns before AfterClear, so the sender stays listed until ClearHeldMessage.
        return TrayClick::OpenHeldMessages;
    case NoticeKind::Invitation:
        m_listPendingInvitations.clear();
        break;
    case NoticeKind::FileOffer:
        m_listPendingFileOffers.clear();
        break;
    case NoticeKind::ContactOnline:
        break;
    }
    AfterClear();
    return TrayClick::ShowWindow;
}

TrayPicture CTrayAttention::StatePicture() const
{
    switch (m_stateIcon) {
    case TrayIcon::Online:
        return TrayPicture::Online;
    case TrayIcon::Away:
        return TrayPicture::Away;
    case TrayIcon::Offline:
        break;
    }
    return TrayPicture::Offline;
}

// File offers outrank invitations, the same order in which LeftClick empties the lists.
TrayPicture CTrayAttention::AttentionPicture() const
{
    if (!m_listPendingFileOffers.isEmpty())
        return TrayPicture::FileOffer;
    if (!m_listPendingInvitations.isEmpty())
        return TrayPicture::Invitation;
    return TrayPicture::HeldMessage;
}

void CTrayAttention::Show(TrayPicture picture)
{
    if (picture == m_picture)
        return;
    m_picture = picture;
    emit pictureChanged(picture);
}
