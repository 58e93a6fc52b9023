/*
 * Waits for an answer on a local event loop. Run shows the alert, points m_pLoop at the loop on
 * its own stack and blocks; the buttons, reject and closeEvent lead to Answer, which stores the
 * result and quits that loop, and Run then hides the window and returns m_nAnswer. A non-null
 * m_pLoop therefore means that a Run is in progress.
 */
#include "contacts/widgets/AlertDlg.h"

#include "ui/IconStore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAlertDlg::CAlertDlg(QWidget* owner, const QString& caption, const QString& question)
    : CBaseDlg(owner), m_strQuestion(question), m_strCaption(caption)
{
    setWindowTitle(m_strCaption);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* icon = new QLabel(this);
    icon->setPixmap(CIconStore::Pixmap(IconId::Application, QSize(32, 32)));
    m_pQuestion = new QLabel(m_strQuestion, this);
    m_pQuestion->setTextFormat(Qt::PlainText);
    m_pQuestion->setWordWrap(true);
    m_pOk = new QPushButton(tr("OK"), this);
    m_pCancel = new QPushButton(tr("Cancel"), this);
    // No default button: a key pressed in the user's window must not answer the question.
    m_pOk->setAutoDefault(false);
    m_pCancel->setAutoDefault(false);
    connect(m_pOk, &QPushButton::clicked, this, [this] { Answer(Ok); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { Answer(Cancel); });
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(m_pQuestion, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

// Deleting the alert while Run waits ends the loop; Run then finds its QPointer cleared and
// returns Cancel without touching a member.
CAlertDlg::~CAlertDlg()
{
    if (m_pLoop)
        m_pLoop->quit();
}

QString CAlertDlg::QuestionText() const
{
    return m_pQuestion->text();
}

int CAlertDlg::Run()
{
    // A second call during a wait gets Cancel at once, so the first loop's pointer is not
    // overwritten.
    if (m_pLoop)
        return Cancel;
    // Taken before show(), while the user's window is still the active one.
    QPointer<QWidget> previous = QApplication::activeWindow();
    QPointer<QWidget> owner = parentWidget() ? parentWidget()->window() : nullptr;
    // The owner waits for the answer (window-modal, so the alert itself stays usable); the
    // window the user types in does not.
    setWindowModality(Qt::WindowModal);
    // Stands if the loop ends without a call to Answer.
    m_nAnswer = Cancel;
    show();
    raise();
    if (previous && previous != this)
        previous->activateWindow();

    QPointer<CAlertDlg> self(this);
    QEventLoop loop;
    m_pLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return Cancel;
    m_pLoop = nullptr;
    // Read before hide(), after which the alert can no longer be the active window.
    const bool wasActive = isActiveWindow();
    hide();
    setWindowModality(Qt::NonModal);
    if (owner && wasActive)
        owner->activateWindow();
    return m_nAnswer;
}

void CAlertDlg::Answer(int answer)
{
    m_nAnswer = answer;
    if (m_pLoop)
        m_pLoop->quit();
    else
        hide();
}

void CAlertDlg::reject()
{
    Answer(Cancel);
}

void CAlertDlg::closeEvent(QCloseEvent* event)
{
    event->ignore(); // hidden by Run once it returns
    Answer(Cancel);
}
