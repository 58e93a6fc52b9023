#pragma once

// A signed-on session against the fake server with the conference controller installed over
// recording windows. Incoming commands are dispatched directly; what the client sends is read
// from the fake server.

#include "ConferenceFixtures.h"
#include "MessagingWire.h"

#include "conference/ConferenceController.h"

#include <QSet>

#include <memory>
#include <vector>

// Each window is a recording view over the conference it owns.
struct RecordedWindow
{
    std::unique_ptr<CConference> conference;
    ConferenceFixtures::RecordingView view;
};

class RecordingConferenceUi : public IConferenceUi
{
public:
    void OpenConferenceWindow(std::unique_ptr<CConference> conference) override
    {
        auto window = std::make_unique<RecordedWindow>();
        window->conference = std::move(conference);
        window->conference->SetView(&window->view);
        window->conference->Open();
        m_listWindows.push_back(std::move(window));
    }
    void RaiseConferenceWindow(CConference& conference) override
    {
        m_listRaised << conference.Name();
    }
    void CloseConferenceWindow(CConference& conference) override
    {
        std::erase_if(m_listWindows,
                      [&](const auto& w) { return w->conference.get() == &conference; });
    }
    void ShowInvitation(std::unique_ptr<CConferenceInvitation> invitation) override
    {
        m_listInvitations.push_back(std::move(invitation));
    }
    void CloseInvitation(CConferenceInvitation& invitation) override
    {
        std::erase_if(m_listInvitations, [&](const auto& i) { return i.get() == &invitation; });
    }
    void NotePendingInvitation(const QString& name) override { m_setPending.insert(name); }
    void ClearPendingInvitation(const QString& name) override { m_setPending.remove(name); }
    void OpenCenterWindow(std::unique_ptr<CConferenceCenter> center) override
    {
        m_pCenter = std::move(center);
        if (m_bRefreshCenter)
            m_pCenter->Refresh();
    }
    void RaiseCenterWindow(CConferenceCenter&) override { ++m_nCenterRaised; }
    void CloseCenterWindow(CConferenceCenter&) override { m_pCenter.reset(); }

    RecordedWindow* Window(const QString& name)
    {
        for (const auto& w : m_listWindows) {
            if (w->conference->Name() == name)
                return w.get();
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<RecordedWindow>> m_listWindows;
    QStringList m_listRaised;
    std::vector<std::unique_ptr<CConferenceInvitation>> m_listInvitations;
    QSet<QString> m_setPending;
    std::unique_ptr<CConferenceCenter> m_pCenter;
    bool m_bRefreshCenter = true;
    int m_nCenterRaised = 0;
};

// A session signed on to the fake server, as the conferences reach it.
struct ConferenceSession : SignedOnSession
{
    // Signs on as ann with the nickname "Ann".
    bool SignOnAsAnn()
    {
        if (!SignOn())
            return false;
        Dispatch(ServerPacket(QStringLiteral("USERINFO")).Str(kAnn).Str(QStringLiteral("Ann")).Take());
        if (!server.WaitForCommand(QStringLiteral("REQUESTLONGPREFS")))
            return false;
        m_nSeen = server.PacketCount();
        return h.Session().OwnNickname() == QStringLiteral("Ann");
    }

    // A command to a conference from a user (or the server when from is empty).
    static std::unique_ptr<Packet> Chat(const QString& command, const QString& from,
                                        const QStringList& texts)
    {
        return FromUser(command, from.isEmpty() ? QStringLiteral("SERVER") : from, texts);
    }
    // A marker the test posts itself: whatever the client sent before it arrives first.
    QStringList SentUntilMarker()
    {
        Packet marker;
        marker.AddHeader(QStringLiteral("SERVER"), QStringLiteral("MARKER"));
        h.Session().PostPacket(marker, 1);
        QStringList sent;
        for (;;) {
            const QStringList more = Sent(1);
            if (more.isEmpty())
                return sent << QStringLiteral("(no marker)");
            for (const QString& line : more) {
                if (line.startsWith(QLatin1String("MARKER")))
                    return sent;
                sent << line;
            }
        }
    }

    CConferenceController::Services Services(IConferenceUi& ui)
    {
        return {h.Session(), ui, h.m_sounds, *h.m_pSettings, [this] { return m_now; }};
    }

    QDateTime m_now = QDateTime(QDate(2026, 3, 4), QTime(15, 4, 5));
};

// The controller over recording windows.
struct ConferenceWire : ConferenceSession
{
    RecordingConferenceUi ui;
    CConferenceController controller{Services(ui)};
};
