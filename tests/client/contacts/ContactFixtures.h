#pragma once

// A contact list with a recording session and recording questions around it, for the command
// rules and the pane. Every packet that leaves (through the session or the model's sink) is
// kept as one line "COMMAND TO param param ...".

#include "contacts/commands/ContactCommands.h"
#include "contacts/ContactList.h"

#include "Packet.h"

#include <QStringList>

#include <memory>

inline QString PacketLine(const Packet& p)
{
    QStringList words{p.m_strCommand.toUpper(), p.m_strTo.toUpper()};
    for (int i = 0; i < p.ParamCount(); ++i) {
        words << (p.m_listParams[i].m_strType == "long" ? QString::number(p.GetLongAtIndex(i))
                                                        : p.GetStringAtIndex(i));
    }
    return words.join(u' ');
}

class RecordingSession : public IContactSession
{
public:
    void PostPacket(const Packet& packet, int queueStatus) override
    {
        m_listSent << PacketLine(packet);
        m_listQueueStatus << queueStatus;
    }
    QString UserEmail() const override { return m_strEmail; }
    QString OwnNickname() const override { return m_strNickname; }
    bool IsSignedOn() const override { return m_bSignedOn; }
    bool IsReconnecting() const override { return m_bReconnecting; }
    void SignOnAsked() override { ++m_nSignOnAsked; }
    CUserProfile LastInfo() const override { return m_lastInfo; }

    QString m_strEmail = QStringLiteral("me@example.com");
    QString m_strNickname = QStringLiteral("Me");
    bool m_bSignedOn = true;
    bool m_bReconnecting = false;
    int m_nSignOnAsked = 0;
    CUserProfile m_lastInfo;
    QStringList m_listSent;
    QList<int> m_listQueueStatus;
};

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

    bool m_bAnswerYes = true;
    QString m_strChosenFile;
    QStringList m_listAsked;
    QStringList m_listMessages;
    QStringList m_listFolders;
};

// Hooks that record what the windows of other parts would have been asked to do.
struct RecordingHooks
{
    QStringList m_listCalls;
    bool m_bComposerOpen = false;
    int m_nConferences = 0;

    ContactCommandHooks Make()
    {
        ContactCommandHooks h;
        h.runWaitDialog = [this] {
            m_listCalls << QStringLiteral("wait");
            return true;
        };
        h.hasComposer = [this] { return m_bComposerOpen; };
        h.addToComposer = [this](const QString& e, const QString& n) {
            m_listCalls << QStringLiteral("add %1 %2").arg(e, n);
        };
        h.newComposer = [this](const QString& text, const QList<ContactInfo>& to) {
            QStringList names;
            for (const ContactInfo& c : to)
                names << c.m_strEmail;
            m_listCalls << QStringLiteral("compose [%1] %2").arg(text, names.join(u','));
            m_bComposerOpen = true;
        };
        h.viewLog = [this](const QString& e, const QString&) { m_listCalls << "log " + e; };
        h.viewInfo = [this](const QString& e, const QString&) { m_listCalls << "info " + e; };
        h.openConference = [this](const QString& title) {
            m_listCalls << "conference " + title;
            return QStringLiteral("conf%1").arg(++m_nConferences);
        };
        h.startSending = [this](const QString& e, const QString&, const QStringList& paths) {
            m_listCalls << QStringLiteral("send %1 %2").arg(e, paths.join(u','));
        };
        h.sendGroup = [this](const GroupSnapshot& g) {
            m_listCalls
                << QStringLiteral("sendgroup %1 %2").arg(g.m_strName).arg(g.m_listContacts.size());
        };
        h.showHeldMessages = [this](const QString& e) { m_listCalls << "held " + e; };
        h.openInBrowser = [this](const QString& url) { m_listCalls << "browse " + url; };
        return h;
    }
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
    RecordingSession m_session;
    RecordingCommandUi m_ui;
    RecordingHooks m_hooks;
};
