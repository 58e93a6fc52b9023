#pragma once

// A contact list with a recording session, browser and questions around it, for the command
// rules and the pane. Every packet that leaves (through the session or the model's sink) is
// kept as one line "COMMAND TO param param ...".

#include "ClientFakes.h"

#include "contacts/ContactList.h"
#include "contacts/commands/ContactCommands.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

// The session, with the wait dialog's runs noted among the calls.
class RecordingSession : public RecordingSessionLink
{
public:
    explicit RecordingSession(QStringList& calls) : m_calls(calls) {}
    bool RunWaitDialog() override
    {
        m_calls << QStringLiteral("wait");
        return RecordingSessionLink::RunWaitDialog();
    }

private:
    QStringList& m_calls;
};

// The browser, its addresses noted among the calls.
class CallBrowser : public IBrowserLauncher
{
public:
    explicit CallBrowser(QStringList& calls) : m_calls(calls) {}
    bool OpenUrl(const QUrl& url) override
    {
        m_calls << "browse " + url.toString();
        return true;
    }

private:
    QStringList& m_calls;
};

// The questions answered as told, and what the windows of other parts would have been asked
// to do, one line per call.
class RecordingCommandUi : public IContactCommandUi
{
public:
    bool ConfirmAway(const QString& nickname, const QString& email,
                     const QString& awayMessage) override
    {
        m_listAsked << QStringLiteral("away %1 %2 %3").arg(nickname, email, awayMessage);
        return m_bAnswerYes;
    }
    bool AskYesNo(const QString& text) override
    {
        m_listAsked << text;
        return m_bAnswerYes;
    }
    void ShowMessage(const QString& text) override { m_listMessages << text; }
    QString ChooseFileToSend(const QString& folder) override
    {
        m_listFolders << folder;
        return m_strChosenFile;
    }

    bool Offers(ContactWindow window) const override { return !m_setMissing.contains(window); }
    bool HasComposer() const override { return m_bComposerOpen; }
    void AddToComposer(const QString& e, const QString& n) override
    {
        m_listCalls << QStringLiteral("add %1 %2").arg(e, n);
    }
    void NewComposer(const QString& text, const QList<ContactInfo>& to) override
    {
        QStringList names;
        for (const ContactInfo& c : to)
            names << c.m_strEmail;
        m_listCalls << QStringLiteral("compose [%1] %2").arg(text, names.join(u','));
        m_bComposerOpen = true;
        if (m_onNewComposer)
            m_onNewComposer();
    }
    void ViewLog(const QString& e, const QString&) override { m_listCalls << "log " + e; }
    void ViewInfo(const QString& e, const QString&) override { m_listCalls << "info " + e; }
    void ShowHeldMessages(const QString& e) override { m_listCalls << "held " + e; }
    QString OpenConference(const QString& title) override
    {
        m_listCalls << "conference " + title;
        return QStringLiteral("conf%1").arg(++m_nConferences);
    }
    void StartSending(const QString& e, const QString&, const QStringList& paths) override
    {
        m_listCalls << QStringLiteral("send %1 %2").arg(e, paths.join(u','));
    }
    void SendGroup(const GroupSnapshot& g) override
    {
        m_listCalls << QStringLiteral("sendgroup %1 %2").arg(g.m_strName).arg(g.m_listContacts.size());
    }
    void OpenConferenceCenter() override { m_listCalls << QStringLiteral("conference center"); }
    void OpenContactEditor(bool find) override
    {
        m_listCalls << (find ? QStringLiteral("editor find") : QStringLiteral("editor add"));
    }

    bool m_bAnswerYes = true;
    QString m_strChosenFile;
    QStringList m_listAsked;
    QStringList m_listMessages;
    QStringList m_listFolders;
    QSet<ContactWindow> m_setMissing; // windows the program does not offer
    QStringList m_listCalls;
    bool m_bComposerOpen = false;
    std::function<void()> m_onNewComposer; // e.g. a test window standing in for the composer
    int m_nConferences = 0;
};

// A list signed on (state 2) with packets of the model recorded beside the session's.
struct ContactWorld
{
    ContactWorld()
    {
        m_list.SetPacketSink([this](const Packet& p) { m_session.m_listSent << PacketLine(p); });
    }
    void Group(const QString& name)
    {
        m_list.SetState(2);
        m_list.AddGroup(name, true);
    }
    void Contact(const QString& group, const QString& email, const QString& nick,
                 bool online = false)
    {
        m_list.AddContact(group, email, nick);
        if (online)
            m_list.SetContactOnline(email, false);
    }
    const ContactEntry* Entry(const QString& email, const QString& group) const
    {
        for (const ContactEntry* e : m_list.EntriesOf(email)) {
            if (e->m_strGroup == group)
                return e;
        }
        return nullptr;
    }
    const ContactEntry* OfflineEntry(const QString& email) const
    {
        for (const ContactEntry* e : m_list.EntriesOf(email)) {
            if (e->m_pGroup && e->m_pGroup->m_bOfflineGroup)
                return e;
        }
        return nullptr;
    }

    CContactList m_list;
    RecordingCommandUi m_ui;
    RecordingSession m_session{m_ui.m_listCalls};
    CallBrowser m_browser{m_ui.m_listCalls};
    RecordingCommandUi& m_hooks = m_ui; // the calls of the other windows
};
