/*
 * Fills a form with a contact's name and away text and reports the choice as the result of exec().
 * SetContact is to be called before the dialog is run; the buttons end it through done() with the
 * enum's values.
 */
#include "contacts/widgets/AwayConfirmDlg.h"

#include "ui/ReadOnlyField.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAwayConfirmDlg::CAwayConfirmDlg(QWidget* owner) : CBaseDlg(owner)
{
    setWindowTitle(tr("Are You Sure?"));
    m_pLabel = new QLabel(this);
    m_pLabel->setWordWrap(true);
    m_pLabel->setTextFormat(Qt::PlainText); // nicknames come from other users
    m_pMessage = new QPlainTextEdit(this);
    ShowAsReadOnlyText(m_pMessage);
    m_pMessage->setAccessibleName(tr("Away message"));
    m_pMessage->setMinimumHeight(80);
    auto* question = new QLabel(tr("Do you still want to send a message?"), this);
    m_pYes = new QPushButton(tr("Yes"), this);
    m_pNo = new QPushButton(tr("No"), this);
    // Return answers Yes, unlike a dialog whose default is the refusal.
    m_pYes->setDefault(true);
    m_pYes->setFocus();
    // Yes is 1 and No is 2, so both differ from QDialog::Rejected (0). Callers must compare with
    // Yes; a test for non-zero would take No as consent.
    connect(m_pYes, &QPushButton::clicked, this, [this] { done(Yes); });
    connect(m_pNo, &QPushButton::clicked, this, [this] { done(No); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pYes);
    buttons->addWidget(m_pNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pLabel);
    layout->addWidget(m_pMessage);
    layout->addWidget(question);
    layout->addLayout(buttons);
    resize(360, 220);
}

// With an empty nickname the text would start with the space before the bracket; trimmed() removes
// it.
QString CAwayConfirmDlg::AwayLabel(const QString& nickname, const QString& email)
{
    const QString text = tr("seems to be away. The reason given is as follows:");
    return (nickname + QStringLiteral(" (") + email + QStringLiteral(") ") + text).trimmed();
}

void CAwayConfirmDlg::SetContact(const QString& nickname, const QString& email,
                                 const QString& awayMessage)
{
    m_strNickname = nickname;
    m_strEmail = email;
    // Counts UTF-16 units: 3073 of them lose the last one, 3072 or fewer stay whole.
    m_strAwayMessage = awayMessage.left(kMaxAwayMessage);
    m_pLabel->setText(AwayLabel(m_strNickname, m_strEmail));
    m_pMessage->setPlainText(m_strAwayMessage);
}

QString CAwayConfirmDlg::LabelText() const
{
    return m_pLabel->text();
}

QString CAwayConfirmDlg::AwayMessageText() const
{
    return m_pMessage->toPlainText();
}
