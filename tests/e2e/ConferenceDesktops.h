#pragma once

// Users of the whole program against one qvserverd, for the conference end-to-end test and
// the pictures of docs/: each a registered account with a contact, its own settings, keyring
// and main window, signed on as the program signs on.

#include "MainDlgFixture.h"
#include "ServerProcess.h"
#include "ServerTestClient.h"

#include "conference/widgets/ChatView.h"
#include "conference/widgets/ConferenceDlg.h"
#include "conference/widgets/ConferenceWindows.h"
#include "session/SessionWnd.h"
#include "shell/widgets/StatusLine.h"

#include <QTest>
#include <QTextBlock>

#include <memory>

namespace ConferenceDesktops {

const QString kPassword = QStringLiteral("conference pw");
constexpr int kWaitMs = 30000;

class Desktop
{
public:
    explicit Desktop(const QString& email) : m_strEmail(email) {}

    // Registers the account with its contact and signs on through the main window.
    bool SignOn(const ServerProcess& server, const QString& contact)
    {
        if (!RegisterWithContact(server.port(), m_strEmail, kPassword, contact))
            return false;
        m_env.Settings().Set(SettingKey::UsePublic, 0);
        m_env.Settings().Set(SettingKey::DefaultServer, server.host());
        m_env.Settings().Set(SettingKey::DefaultServerPort, int(server.port()));
        m_env.Settings().Set(SettingKey::AutoLogon, 1);
        m_env.Settings().Set(SettingKey::AutoEmail, m_strEmail);
        m_env.m_keyring.m_secrets.insert(QLatin1String(CRememberedPassword::kName), kPassword);
        CMainDlg& main = m_env.Make();
        main.show();
        if (!Core().Session().SignOn(1, QString()))
            return false;
        // The sign-on chain has run to its end when the status line shows the address.
        return QTest::qWaitFor([&main, this] { return main.StatusLine()->Text() == m_strEmail; },
                               kWaitMs);
    }

    CQuorvantisClient& Core() { return *m_env.m_pClient; }
    CMainDlg& Main() { return m_env.Main(); }
    CConferenceWindows& Windows() { return m_env.m_pUi->Conferences(); }
    const QString& Email() const { return m_strEmail; }

    // The open conference window with that caption.
    CConferenceDlg* Window(const QString& caption)
    {
        for (CConferenceDlg* window : Windows().Windows()) {
            if (window->Conference().Description() == caption)
                return window;
        }
        return nullptr;
    }

private:
    QString m_strEmail;
    MainDlgHarness m_env;
};

// The transcript's line that holds text, and the format of its first character (the label).
inline QTextBlock LineWith(CChatView* view, const QString& text)
{
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        if (b.text().contains(text))
            return b;
    }
    return {};
}

inline QTextCharFormat FormatAt(const QTextBlock& block, int offset)
{
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + offset + 1);
    return cursor.charFormat();
}

} // namespace ConferenceDesktops
