/*
 * Shows a user's profile in read-only fields, starting with the address and nickname already
 * known. OnInitDialog schedules Load, which posts the request, waits for the answer in a modal
 * loop and passes a matching record to Fill. Fill copies the record into the members and from
 * there into the widgets, which are reached through m_arrFields by Field value. Load ends by
 * emitting loadFinished, unless the window was destroyed during the wait. The session and the
 * browser launcher are held by reference and must outlive the window.
 */
#include "contacts/widgets/UserInfoDlg.h"

#include "Packet.h"
#include "core/BrowserLauncher.h"
#include "messaging/MessageDate.h"
#include "messaging/MessagingTexts.h"
#include "session/SessionLink.h"
#include "ui/ReadOnlyField.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Decides which widget class the constructor makes for a field; SetField and FieldText later tell
// the two classes apart by cast.
bool IsMultiLine(CUserInfoDlg::Field field)
{
    return field == CUserInfoDlg::Field::Comment || field == CUserInfoDlg::Field::NetworkStatus;
}

} // namespace

CUserInfoDlg::CUserInfoDlg(const QString& email, const QString& nickname, ISessionLink& session,
                           IBrowserLauncher& browser,
                           QWidget* owner)
    : CBaseDlg(owner), m_strEmail(email), m_strNickname(nickname), m_session(session),
      m_browser(browser)
{
    setWindowTitle(tr("User Info"));
    // The order here is the order on screen. A field left out would have no widget in m_arrFields
    // for SetField to write to.
    const std::pair<Field, QString> rows[] = {
        {Field::Email, tr("Email:")},
        {Field::Nickname, tr("Nickname:")},
        {Field::FirstName, tr("First Name:")},
        {Field::LastName, tr("Last Name:")},
        {Field::Gender, tr("Gender:")},
        {Field::Age, tr("Age:")},
        {Field::City, tr("City:")},
        {Field::State, tr("State:")},
        {Field::Country, tr("Country:")},
        {Field::Company, tr("Company:")},
        {Field::HomePage, tr("Home Page:")},
        {Field::IpAddress, tr("IP Address:")},
        {Field::Comment, tr("Comment:")},
        {Field::NetworkStatus, tr("Network Status:")},
    };
    auto* grid = new QGridLayout;
    int line = 0;
    for (const auto& [field, caption] : rows) {
        QWidget* edit = nullptr;
        if (IsMultiLine(field)) {
            auto* text = new QPlainTextEdit(this);
            ShowAsReadOnlyText(text);
            text->setFixedHeight(field == Field::NetworkStatus ? 96 : 64);
            edit = text;
        } else {
            auto* text = new QLineEdit(this);
            ShowAsReadOnlyText(text);
            edit = text;
        }
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        // Indexed by the enum value, not by the row, so rows can be reordered without touching the
        // code that reads the fields.
        m_arrFields[std::size_t(field)] = edit;
        grid->addWidget(label, line, 0, IsMultiLine(field) ? Qt::AlignTop : Qt::Alignment());
        if (field == Field::HomePage) {
            m_pGo = new QPushButton(tr("GO!"), this);
            m_pGo->setAutoDefault(false); // Return closes the window, it opens no browser
            connect(m_pGo, &QPushButton::clicked, this, [this] {
                // An empty home page is handed on as it is; the launcher ignores it.
                OpenInBrowser(m_browser, m_strHomePage);
            });
            grid->addWidget(edit, line, 1);
            grid->addWidget(m_pGo, line, 2);
        } else {
            // Other fields span columns 1 and 2, so their right edge lines up with that of the GO!
            // button.
            grid->addWidget(edit, line, 1, 1, 2);
        }
        ++line;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // Both are known before any answer, so they stand in the window while the request runs and
    // remain if it fails.
    SetField(Field::Email, m_strEmail);
    SetField(Field::Nickname, m_strNickname);
    resize(380, 0);
}

std::unique_ptr<Packet> CUserInfoDlg::MakeRequestInfo(const QString& email)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"), QStringLiteral("REQUESTINFO"));
    packet->AddStringParam(email);
    return packet;
}

qint32 CUserInfoDlg::ShownAge(qint32 age)
{
    // An age of 1000 passes, 1001 becomes 0, and -1 passes unchanged; Fill shows both 0 and -1 as
    // an empty field.
    return age > 1000 ? 0 : age;
}

QString CUserInfoDlg::NetworkStatusText(const CUserProfile& profile, const QLocale& locale)
{
    const QDateTime when = DecodeServerDate(profile.m_strDate);
    // A date that cannot be decoded is shown just as the server sent it.
    const QString date =
        when.isValid() ? locale.toString(when, QLocale::LongFormat) : profile.m_strDate;
    if (!profile.m_bOnline)
        return tr("Logged off at ") + date + QStringLiteral(".");
    QString text = tr("Currently logged on since ") + date + QStringLiteral(".\r\n\r\n");
    // Reached only for a user who is online, so an away message is never shown for one who has
    // logged off.
    if (profile.m_bAway)
        text += tr("Away message:\r\n") + profile.m_strAwayMessage;
    return text;
}

void CUserInfoDlg::OnInitDialog()
{
    // Ask once the window is up, outside the show event: the wait runs a modal loop.
    QTimer::singleShot(0, this, &CUserInfoDlg::Load);
}

void CUserInfoDlg::Load()
{
    // The wait runs an event loop in which the window can be destroyed. Once alive reads null no
    // member may be touched, so Load returns at once and does not emit loadFinished.
    const QPointer<CUserInfoDlg> alive(this);
    // Two windows waiting at once share the session's one INFO record: an answer about
    // someone else ended this wait, so ask again rather than show the wrong profile.
    for (int attempt = 0; attempt < kMaxRequests; ++attempt) {
        m_session.PostPacket(*MakeRequestInfo(m_strEmail), 1);
        const bool answered = m_session.RunWaitDialog();
        if (!alive)
            return;
        // A wait that ends without an answer is not repeated; only an answer about someone else
        // leads to another request.
        if (!answered)
            break;
        // Taken as a copy, so a later change to the session's record cannot alter the profile
        // while it is checked and shown.
        const CUserProfile info = m_session.LastInfo();
        // A record without an address cannot be told apart; it is taken as the answer.
        if (info.m_strEmail.isEmpty() ||
            info.m_strEmail.compare(m_strEmail, Qt::CaseInsensitive) == 0) {
            raise();
            activateWindow();
            Fill(info);
            break;
        }
    }
    // Also reached when no answer came or when all kMaxRequests answers were about others; Fill
    // has not run then, so it has not set m_bLoaded.
    emit loadFinished(m_bLoaded);
}

void CUserInfoDlg::Fill(const CUserProfile& profile)
{
    // Set before the widgets are filled; Load reports this flag to its listeners afterwards.
    m_bLoaded = true;
    m_nAge = ShownAge(profile.m_nAge);
    m_strCity = profile.m_strCity;
    m_strComment = profile.m_strComment;
    m_strCompany = profile.m_strCompany;
    m_strCountry = profile.m_strCountry;
    m_strEmail = profile.m_strEmail;
    m_strFirstName = profile.m_strFirstName;
    m_strGender = profile.m_strGender;
    m_strLastName = profile.m_strLastName;
    m_strNickname = profile.m_strNickname;
    m_strState = profile.m_strState;
    // From here on the GO! button opens this address, since its handler reads the member at the
    // time of the click.
    m_strHomePage = profile.m_strHomePage;
    m_strIpAddress = profile.m_strIpAddress;
    m_strNetworkStatus = NetworkStatusText(profile);

    SetField(Field::Email, m_strEmail);
    SetField(Field::Nickname, m_strNickname);
    SetField(Field::FirstName, m_strFirstName);
    SetField(Field::LastName, m_strLastName);
    SetField(Field::Gender, m_strGender);
    // The server keeps 0 for an age never given; a missing one reads as -1.
    SetField(Field::Age, m_nAge > 0 ? QString::number(m_nAge) : QString());
    SetField(Field::City, m_strCity);
    SetField(Field::State, m_strState);
    SetField(Field::Country, m_strCountry);
    SetField(Field::Company, m_strCompany);
    SetField(Field::HomePage, m_strHomePage);
    SetField(Field::IpAddress, m_strIpAddress);
    SetField(Field::Comment, m_strComment);
    SetField(Field::NetworkStatus, m_strNetworkStatus);
    // Now that the profile is known, an empty field is one the user never filled in.
    for (QWidget* w : m_arrFields) {
        // Every field gets the placeholder, filled or not, because Qt shows it only while the text
        // is empty.
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setPlaceholderText(MessagingText::NotSet());
        else if (auto* box = qobject_cast<QPlainTextEdit*>(w))
            box->setPlaceholderText(MessagingText::NotSet());
    }
}

void CUserInfoDlg::SetField(Field field, const QString& text)
{
    QWidget* w = m_arrFields[std::size_t(field)];
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setText(text);
        // setText leaves the cursor at the end, which would scroll a long value to its tail;
        // position 0 shows its beginning.
        line->setCursorPosition(0);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) {
        // Line breaks arrive as CR LF; the box wants one break each.
        QString plain = text;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        box->setPlainText(plain);
    }
}

// Gives what the user sees: the field's text or, when that is empty, its placeholder. FieldText
// gives the text alone.
QString CUserInfoDlg::ShownText(Field field) const
{
    const QString text = FieldText(field);
    if (!text.isEmpty())
        return text;
    const QWidget* w = m_arrFields[std::size_t(field)];
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return line->placeholderText();
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(w))
        return box->placeholderText();
    return {};
}

QString CUserInfoDlg::FieldText(Field field) const
{
    const QWidget* w = m_arrFields[std::size_t(field)];
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return line->text();
    // The box holds "\n" breaks, so for the network status this differs from m_strNetworkStatus,
    // which keeps "\r\n".
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(w))
        return box->toPlainText();
    // A slot with no widget fails both casts and reads as an empty string.
    return {};
}
