#pragma once

// The conference center ("Pick A Conference. . .") without its window: the public
// conferences, the users of the one last clicked, joining and creating. At most one exists;
// the conference controller holds it while it is open. Its two lists stay in ascending order
// whatever the order names arrive in.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class CConferenceCenter;

struct ConferenceUser
{
    QString m_strNickname;
    QString m_strEmail;
    bool operator==(const ConferenceUser&) const = default;
};

class IConferenceCenterHost
{
public:
    virtual ~IConferenceCenterHost() = default;
    // REQUESTPUBLICCHATS behind the server wait; false when the user cancelled it.
    virtual bool RequestPublicConferences(QStringList& names) = 0;
    // REQUESTCHATUSERS behind the server wait; false when the user cancelled it.
    virtual bool RequestConferenceUsers(const QString& name, QList<ConferenceUser>& users) = 0;
    // Raises the open conference of that name, or opens a new one.
    virtual void JoinConference(const QString& name, const QString& description,
                                const QString& password, bool bPublic) = 0;
    virtual void CenterGone(CConferenceCenter& center) = 0;
};

class CConferenceCenter : public QObject
{
    Q_OBJECT

public:
    explicit CConferenceCenter(IConferenceCenterHost& host, QObject* parent = nullptr);
    ~CConferenceCenter() override;

    const QStringList& PublicNames() const { return m_listPublic; }
    const QList<ConferenceUser>& Users() const { return m_listUsers; }
    // The conference whose users are shown.
    const QString& ShownConference() const { return m_strShown; }

    // Asks the server for the public list; a cancelled wait keeps the list.
    void Refresh();
    // A click in the public list: the name selected, or empty when no row is.
    void Select(const QString& name);
    // "Join" or a double click on the selected name; nothing without one.
    void Join(const QString& name);
    // "Create" confirmed. A public conference has no password; the name is used as typed.
    void Create(const QString& name, const QString& password, bool bPublic);

    // NEWPUBLICCHAT and REMOVEPUBLICCHAT.
    void AddPublic(const QString& name);
    void RemovePublic(const QString& name);

    void Detach() { m_pHost = nullptr; }

signals:
    void publicNamesChanged();
    void usersChanged();

private:
    void SetUsers(QList<ConferenceUser> users);

    IConferenceCenterHost* m_pHost;
    QStringList m_listPublic;
    QList<ConferenceUser> m_listUsers;
    QString m_strShown;
};
