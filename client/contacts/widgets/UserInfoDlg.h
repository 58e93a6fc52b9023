#pragma once

// "User Info": another user's profile, read-only. On its first showing the window asks the
// server (REQUESTINFO) and waits for INFO in the server wait dialog; the answer fills every
// field, Cancel leaves only the address and nickname it was opened with. GO! opens the home
// page. Modeless; several may be open at once.

#include "session/UserProfile.h"
#include "ui/BaseDlg.h"

#include <QLocale>

#include <array>
#include <memory>

class IBrowserLauncher;
class ISessionLink;
class Packet;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CUserInfoDlg : public CBaseDlg
{
    Q_OBJECT

public:
    enum class Field
    {
        Email,
        Nickname,
        FirstName,
        LastName,
        Gender,
        Age,
        City,
        State,
        Country,
        Company,
        HomePage,
        IpAddress,
        Comment,
        NetworkStatus,
        Count
    };

    // The request and the wait go through the session, whose last INFO fills the fields; GO!
    // goes to the browser.
    CUserInfoDlg(const QString& email, const QString& nickname, ISessionLink& session,
                 IBrowserLauncher& browser, QWidget* owner = nullptr);

    // Shows a profile (what the INFO answer does).
    void Fill(const CUserProfile& profile);
    QString FieldText(Field field) const;
    // What the field shows: its text, or "Not set" once loaded when it is empty.
    QString ShownText(Field field) const;
    QWidget* FieldWidget(Field field) const { return m_arrFields[std::size_t(field)]; }
    QPushButton* GoButton() const { return m_pGo; }
    bool IsLoaded() const { return m_bLoaded; }

    // An age above 1000 shows as 0.
    static qint32 ShownAge(qint32 age);
    // "Currently logged on since <date>.\r\n\r\n" [+ "Away message:\r\n" + message], or
    // "Logged off at <date>.".
    static QString NetworkStatusText(const CUserProfile& profile,
                                     const QLocale& locale = QLocale());
    static std::unique_ptr<Packet> MakeRequestInfo(const QString& email);
    // REQUESTINFO is sent again when the answer was about another user, this often at most.
    static constexpr int kMaxRequests = 3;

signals:
    // The first showing finished asking: loaded is false after Cancel.
    void loadFinished(bool loaded);

protected:
    void OnInitDialog() override;

private:
    void Load();
    void SetField(Field field, const QString& text);

    // Fields in the declared order of the window.
    qint32 m_nAge = 0;
    QString m_strCity, m_strComment, m_strCompany, m_strCountry, m_strEmail, m_strFirstName,
        m_strGender, m_strLastName, m_strNickname, m_strState, m_strHomePage, m_strIpAddress,
        m_strNetworkStatus;

    ISessionLink& m_session;
    IBrowserLauncher& m_browser;
    bool m_bLoaded = false;
    std::array<QWidget*, std::size_t(Field::Count)> m_arrFields{};
    QPushButton* m_pGo = nullptr;
};
