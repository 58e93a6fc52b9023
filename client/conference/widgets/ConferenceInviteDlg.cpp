/*
 * Asks the user to answer one conference invitation, which the dialog owns. Yes accepts and then
 * closes; No, Escape and the close box only close, and closeEvent passes the refusal on. Accepting
 * or withdrawing must therefore come before close().
 */
#include "conference/widgets/ConferenceInviteDlg.h"

#include "conference/ConferenceTexts.h"
#include "ui/IconStore.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CConferenceInviteDlg::CConferenceInviteDlg(std::unique_ptr<CConferenceInvitation> invitation,
                                           QWidget* owner)
    : CBaseDlg(owner, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_pInvitation(std::move(invitation))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);
    setWindowTitle(ConferenceText::InvitationCaption());

    auto* icon = new QLabel(this);
    icon->setPixmap(CIconStore::Pixmap(IconId::Application, QSize(32, 32)));
    // The inviter chose the nickname and the description: shown as plain text.
    m_pText = new QLabel(m_pInvitation->Question(), this);
    m_pText->setTextFormat(Qt::PlainText);
    m_pText->setWordWrap(true);
    m_pAlways = new QCheckBox(ConferenceText::AlwaysAccept(), this);
    m_pAlways->setChecked(m_pInvitation->AlwaysAcceptAtFirst());
    m_pYes = new QPushButton(tr("Yes"), this);
    m_pNo = new QPushButton(tr("No"), this);
    // Enter answers Yes once the dialog is active.
    m_pYes->setDefault(true);
    setTabOrder(m_pYes, m_pNo);
    setTabOrder(m_pNo, m_pAlways);
    m_pYes->setFocus(); // the answer, once the user turns to the dialog

    connect(m_pYes, &QPushButton::clicked, this, [this] {
        // The state of the check box goes with the acceptance only; closing by No does not pass it
        // on.
        m_pInvitation->Accept(m_pAlways->isChecked());
        close();
    });
    connect(m_pNo, &QPushButton::clicked, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(m_pText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pYes);
    buttons->addWidget(m_pNo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pAlways);
    layout->addLayout(buttons);
}

CConferenceInviteDlg::~CConferenceInviteDlg() = default;

void CConferenceInviteDlg::Withdraw()
{
    // Told to the invitation first, because close() runs closeEvent and its Decline.
    m_pInvitation->Withdraw();
    close();
}

void CConferenceInviteDlg::reject()
{
    // Sends Escape through closeEvent, so that it declines like the close box.
    close();
}

void CConferenceInviteDlg::closeEvent(QCloseEvent* event)
{
    // However it ends, an unanswered invitation is declined.
    m_pInvitation->Decline();
    event->accept();
}
