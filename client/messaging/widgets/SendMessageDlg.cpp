/*
 * Lets the user write a message, choose who gets it and send it. The composer object holds the
 * recipients and decides what OK leads to; the window passes clicks and the text on to it and then
 * copies its state back with SyncChecks(). The ways out are accept(), reject() and closeEvent(),
 * and m_bFinished sees to it that the composer is not cancelled after it has finished. Position
 * and size are stored once a message is sent. The child widgets are placed by hand in LayOut(), on
 * each resize.
 */
#include "messaging/widgets/SendMessageDlg.h"

#include "messaging/widgets/ContactCheckList.h"
#include "messaging/MessagingController.h"
#include "messaging/MessagingTexts.h"
#include "messaging/widgets/MessagingWindows.h"
#include "core/SettingsStore.h"
#include "ui/IconButton.h"
#include "ui/ImageButton.h"
#include "ui/ReadableColour.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>

namespace {

constexpr int kStrip = 34; // the bottom strip of the check box and the buttons
constexpr int kButtonW = 36;
constexpr int kListWidth = 130; // the check list keeps this width
constexpr int kFieldTop = 30;   // the message field and the list start below the "To:" row
constexpr int kLabelLeft = 6;

} // namespace

// The composer is made before the widgets, because they are filled from it: the contacts, the
// check marks and the offline option.
CSendMessageDlg::CSendMessageDlg(CMessagingWindows& windows, const QString& text,
                                 const QString& quotedText, QWidget* parent)
    : CBaseDlg(parent, Qt::Window), m_windows(windows),
      m_pComposer(windows.Controller().NewComposer(*this, quotedText))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MessagingText::SendMessageCaption());
    setSizeGripEnabled(true);

    m_pToLabel = new QLabel(tr("To:"), this);
    m_pRecipients = new QLineEdit(this);
    m_pRecipients->setReadOnly(true);
    m_pRecipients->setFocusPolicy(Qt::ClickFocus);
    m_pToLabel->setBuddy(m_pRecipients);

    m_pMessage = new QPlainTextEdit(text, this);
    m_pMessage->setAccessibleName(tr("Message"));
    m_pMessage->installEventFilter(this);
    m_pMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pMessage->setTabChangesFocus(true);
    // The text to go back to when a change exceeds the limit. The signal is connected only further
    // down, so the opening text itself is not checked.
    m_strLastText = text;
    if (windows.Background().isValid())
        m_pMessage->setPalette(
            ReadableColour::WithBase(m_pMessage->palette(), windows.Background()));
    connect(m_pMessage, &QPlainTextEdit::textChanged, this, &CSendMessageDlg::OnTextChanged);

    m_pQuoted = new QPlainTextEdit(quotedText, this);
    m_pQuoted->setReadOnly(true);
    m_pQuoted->setTabChangesFocus(true);
    m_pQuoted->setAccessibleName(tr("Quoted text"));
    m_pQuoted->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pQuoted->setVisible(!quotedText.isEmpty());
    // Four lines of text plus 8 pixels: a font height of 16 gives 72. LayOut() reads this height
    // back.
    m_pQuoted->setFixedHeight(4 * m_pQuoted->fontMetrics().height() + 8);

    m_pCheckList = new CContactCheckList(this);
    // The rows follow the order of Contacts(), so one index serves the clicks, the composer and
    // SyncChecks().
    m_pCheckList->SetContacts(m_pComposer->Recipients().Contacts());
    m_pCheckList->setAccessibleName(tr("Contacts"));
    connect(m_pCheckList, &CContactCheckList::entryClicked, this, [this](int index, bool bChecked) {
        m_pComposer->ClickEntry(index, bChecked);
        SyncChecks();
    });
    connect(m_pCheckList, &CContactCheckList::viewInfoRequested, this,
            [this](const QString& email, const QString& nickname) {
                // No owner is passed, so the information window stays open when this one closes.
                m_windows.OpenUserInfo(email, nickname);
            });

    m_pSendIfOffline = new QCheckBox(tr("Send If Offline"), this);
    m_pSendIfOffline->setChecked(m_pComposer->SendIfOffline());
    connect(m_pSendIfOffline, &QCheckBox::toggled, this,
            [this](bool bOn) { m_pComposer->SetSendIfOffline(bOn); });

    m_pOk = new CImageButton(tr("OK"), this);
    m_pOk->SetImages(QStringLiteral("nzirv"), QStringLiteral("dzirv"), QStringLiteral("ozirv"), 32,
                     32);
    m_pOk->setToolTip(tr("Send (Ctrl+Enter)"));
    m_pCancel = new CIconButton(tr("Cancel"), this);
    m_pCancel->SetIcons(IconId::Cancel, IconId::CancelOver);
    connect(m_pOk, &QPushButton::clicked, this, &CSendMessageDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CSendMessageDlg::reject);
    // An auto-default Cancel would become the default button on getting the focus, and Return
    // would then cancel instead of send.
    m_pOk->setAutoDefault(false);
    m_pCancel->setAutoDefault(false);
    // Return in the message starts a new line; elsewhere in the window it sends.
    m_pOk->setDefault(true);

    const CSettingsStore& settings = windows.Settings();
    // A stored size is raised to at least 200 by 150: 0 by 500 opens as 200 by 500.
    resize(qMax(200, settings.Get(SettingKey::LastSendWidth)),
           qMax(150, settings.Get(SettingKey::LastSendHeight)));
    setTabOrder(m_pMessage, m_pQuoted);
    setTabOrder(m_pQuoted, m_pCheckList);
    setTabOrder(m_pCheckList, m_pSendIfOffline);
    setTabOrder(m_pSendIfOffline, m_pCancel);
    setTabOrder(m_pCancel, m_pOk);
    SyncChecks();
}

CSendMessageDlg::~CSendMessageDlg()
{
    // Another composer may have become the current one since; that one is left in place.
    if (m_windows.CurrentComposer() == this)
        m_windows.SetCurrentComposer(nullptr);
}

void CSendMessageDlg::AddRecipient(const QString& email, const QString& nickname)
{
    m_pComposer->AddRecipient(email, nickname);
    SyncChecks();
}

// Sets each row again, not just the clicked one, so that the list and the "To:" line show what the
// composer made of a click or an added recipient.
void CSendMessageDlg::SyncChecks()
{
    const CComposerRecipients& recipients = m_pComposer->Recipients();
    for (int i = 0; i < recipients.Contacts().size(); ++i)
        m_pCheckList->SetChecked(i, recipients.IsChecked(i));
    m_pRecipients->setText(m_pComposer->RecipientLine());
}

// Refuses a change as a whole rather than cutting it short, so a paste that goes over the limit
// leaves nothing behind. If 400 characters were kept and the paste moved the caret to 450, it is
// put at 400; a caret at 120 stays at 120.
void CSendMessageDlg::OnTextChanged()
{
    const QString text = m_pMessage->toPlainText();
    if (!ExceedsMessageLimit(text.size())) {
        m_strLastText = text;
        return;
    }
    // The text stays as it was before the change.
    const int nCaret = qMin(int(m_strLastText.size()), m_pMessage->textCursor().position());
    {
        // Without this, setPlainText() would emit textChanged and run this method again from
        // within.
        const QSignalBlocker block(m_pMessage);
        m_pMessage->setPlainText(m_strLastText);
    }
    QTextCursor cursor = m_pMessage->textCursor();
    cursor.setPosition(nCaret);
    m_pMessage->setTextCursor(cursor);
    // The message box runs an event loop; the flag keeps a second box from opening over the first.
    if (!m_bWarning) {
        m_bWarning = true;
        Warn(MessagingText::ErrorCaption(), MessagingText::MessageTooLong());
        m_bWarning = false;
    }
}

void CSendMessageDlg::Warn(const QString& caption, const QString& text)
{
    QMessageBox::warning(this, caption, text);
}

bool CSendMessageDlg::AskSendOffline(const QString& nickname, const QString& email)
{
    return QMessageBox::question(this, QGuiApplication::applicationDisplayName(),
                                 MessagingText::OfflineQuestion(nickname, email),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// StayOpen leaves the window ready for another try, with the check marks read again. Position and
// size are stored for a sent message only, before done() takes the window off the screen.
void CSendMessageDlg::accept()
{
    if (m_bFinished)
        return;
    switch (m_pComposer->Ok(m_pMessage->toPlainText())) {
    case CComposer::OkResult::StayOpen:
        SyncChecks();
        return;
    case CComposer::OkResult::Sent:
        SaveGeometry();
        break;
    case CComposer::OkResult::Closed:
        break;
    }
    // Set before done(), so that a close event on the way out does not cancel a message just sent.
    m_bFinished = true;
    done(Accepted);
}

void CSendMessageDlg::reject()
{
    if (!m_bFinished) {
        m_bFinished = true;
        m_pComposer->Cancel();
    }
    done(Rejected);
}

void CSendMessageDlg::closeEvent(QCloseEvent* event)
{
    if (!m_bFinished) {
        // QDialog answers a close event with reject(); as the flag is already set, that does not
        // cancel a second time.
        m_bFinished = true;
        m_pComposer->Cancel();
    }
    CBaseDlg::closeEvent(event);
}

std::optional<QPoint> CSendMessageDlg::StoredFramePosition() const
{
    // On every showing, so an opener's own placement is replaced by it; kept on screen.
    const CSettingsStore& settings = m_windows.Settings();
    return QPoint(settings.Get(SettingKey::LastSendX), settings.Get(SettingKey::LastSendY));
}

// The question belongs to Escape alone; reject() and closeEvent() do not ask. The conditions are
// tested in order, so the box appears only when the text is more than blanks. Its default is No,
// which returns to the message.
void CSendMessageDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape is easily hit by mistake: a message being written is not dropped unasked.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        !m_pMessage->toPlainText().trimmed().isEmpty() &&
        QMessageBox::question(this, MessagingText::SendMessageCaption(),
                              MessagingText::DiscardQuestion(),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes) {
        m_pMessage->setFocus();
        return;
    }
    CBaseDlg::keyPressEvent(event);
}

void CSendMessageDlg::SaveGeometry()
{
    // The frame's corner, which is where the window is put back, and the size inside it.
    CSettingsWriter writer(m_windows.Settings());
    writer.Set(SettingKey::LastSendX, pos().x());
    writer.Set(SettingKey::LastSendY, pos().y());
    writer.Set(SettingKey::LastSendWidth, width());
    writer.Set(SettingKey::LastSendHeight, height());
}

void CSendMessageDlg::showEvent(QShowEvent* event)
{
    CBaseDlg::showEvent(event);
    // Done on each showing; the caret goes behind a text passed in, ready for adding to it.
    m_pMessage->setFocus();
    m_pMessage->moveCursor(QTextCursor::End);
}

void CSendMessageDlg::changeEvent(QEvent* event)
{
    CBaseDlg::changeEvent(event);
    // The event comes both on gaining and on losing activation. Only gaining counts, so the
    // composer used last stays current while another kind of window is in front.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_windows.SetCurrentComposer(this);
}

void CSendMessageDlg::resizeEvent(QResizeEvent* event)
{
    CBaseDlg::resizeEvent(event);
    LayOut();
}

// In a window of 400 by 300 the strip starts at 266, OK covers 366 to 400 and a Cancel 36 wide
// covers 328 to 364. The list starts at 270 and the message field is 265 wide. The qMax(0, ...)
// calls keep a small window from producing negative sizes.
void CSendMessageDlg::LayOut()
{
    const int w = width();
    const int h = height();
    const int nStripTop = h - kStrip;
    const QSize box = m_pSendIfOffline->sizeHint();
    m_pSendIfOffline->setGeometry(10, nStripTop + (kStrip - box.height()) / 2, box.width(),
                                  box.height());
    m_pOk->setGeometry(w - kButtonW + 2, nStripTop, kButtonW - 2, kStrip);
    // Wider when a translated caption needs it.
    const int nCancelW = qMax(kButtonW, m_pCancel->WidthToFit(kStrip));
    m_pCancel->setGeometry(w - kButtonW - nCancelW, nStripTop, nCancelW, kStrip);

    const int nListLeft = w - kListWidth;
    m_pCheckList->setGeometry(nListLeft, kFieldTop, kListWidth, qMax(0, nStripTop - 2 - kFieldTop));
    const int nFieldWidth = qMax(0, nListLeft - 5);
    int nFieldBottom = nStripTop - 2;
    // Unlike isVisible(), this also holds while the window itself is still hidden. At a height of
    // 72 in a window 300 high, the quoted text starts at 194 and the message field ends at 192.
    if (m_pQuoted->isVisibleTo(this)) {
        const int nQuoted = m_pQuoted->height();
        m_pQuoted->setGeometry(0, nStripTop - nQuoted, nFieldWidth, nQuoted);
        nFieldBottom = nStripTop - nQuoted - 2;
    }
    m_pMessage->setGeometry(0, kFieldTop, nFieldWidth, qMax(0, nFieldBottom - kFieldTop));

    const QSize label = m_pToLabel->sizeHint();
    const int nRowHeight = m_pRecipients->sizeHint().height();
    const int nEditLeft = kLabelLeft + label.width() + 6;
    m_pToLabel->setGeometry(kLabelLeft, 4 + (nRowHeight - label.height()) / 2, label.width(),
                            label.height());
    m_pRecipients->setGeometry(nEditLeft, 4, qMax(0, w - kLabelLeft - nEditLeft), nRowHeight);
    m_pRecipients->setText(m_pComposer->RecipientLine());
}

bool CSendMessageDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pMessage && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool bEnter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Ctrl may come with other modifiers. Returning true keeps the key from the text field.
        if (bEnter && (key->modifiers() & Qt::ControlModifier)) {
            accept();
            return true;
        }
    }
    return CBaseDlg::eventFilter(watched, event);
}
