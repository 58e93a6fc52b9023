/*
 * Shows one message in a window of its own and turns its buttons into calls on the window manager
 * and the controller. The children have no layout manager: FitSize works out the window size from
 * the text and LayOut places them by hand, so both must count the same heights and gaps.
 * ShowPlaced sizes, places and shows the window. OnClose and closeEvent both report through
 * SendReadOnce, whose flag lets one report through; OnReply reports on its own.
 */
#include "messaging/widgets/MessageDlg.h"

#include "contacts/ContactList.h"
#include "contacts/editor/ContactEditorController.h"
#include "messaging/MessageDate.h"
#include "messaging/widgets/MessageTextView.h"
#include "messaging/MessageWindowRules.h"
#include "messaging/MessagingTexts.h"
#include "messaging/widgets/MessagingWindows.h"
#include "messaging/widgets/SendMessageDlg.h"
#include "ui/IconButton.h"
#include "ui/ReadableColour.h"
#include "core/WindowPlacement.h"
#include "ui/WindowPlacer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace {

constexpr int kGap = 2;    // between the time label and the buttons
constexpr int kMargin = 4; // above the view's row and below the buttons

} // namespace

CMessageDlg::CMessageDlg(CMessagingWindows& windows, const MessageWindowData& data, QWidget* parent)
    : CBaseDlg(parent, Qt::Window), m_windows(windows), m_data(data)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MessagingText::FromCaption(data.m_strSenderDisplay));
    setSizeGripEnabled(false);

    QFont font(data.m_strFont);
    // QFont refuses a point size of zero or less, so such a value becomes 1.
    font.setPointSize(qMax(1, data.m_nFontSize));
    // Lines stand lineSpacing apart in the view, which can exceed the font's height.
    m_nLineHeight = QFontMetrics(font).lineSpacing() + 2;

    m_pTopLine = new QLabel(data.m_body.m_strPersonalMessage, this);
    m_pTopLine->setAlignment(Qt::AlignCenter);
    m_pView = new CMessageTextView(windows.Browser(), this);
    // Just the view gets the trimmed text; Reply and Forward use the text as it came.
    m_pView->SetMessage(data.m_body.m_strText.trimmed(), font);
    m_pView->setAccessibleName(tr("Message"));
    m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pQuoted = new QPlainTextEdit(data.m_body.m_strQuotedText, this);
    m_pQuoted->setReadOnly(true);
    m_pQuoted->setFont(font);
    m_pQuoted->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This flag also decides whether FitSize and LayOut reserve room for the box.
    m_pQuoted->setVisible(!data.m_body.m_strQuotedText.isEmpty());
    m_pTime = new QLabel(FormatTimeLabel(data.m_time), this);
    m_pTime->setAlignment(Qt::AlignCenter);
    if (windows.Background().isValid())
        m_pView->setPalette(ReadableColour::WithBase(m_pView->palette(), windows.Background()));

    // The order matters twice: the connections below use these positions, and LayOut gives button
    // i the i-th left edge.
    m_listButtons = {
        MakeButton(tr("Conf"), int(IconId::Conference), int(IconId::ConferenceOver)),
        MakeButton(tr("Add"), int(IconId::Add), int(IconId::AddOver)),
        MakeButton(tr("Block"), int(IconId::Block), int(IconId::BlockOver)),
        MakeButton(tr("Forw"), int(IconId::Forward), int(IconId::ForwardOver)),
        MakeButton(tr("Reply"), int(IconId::Reply), int(IconId::ReplyOver)),
        MakeButton(tr("Close"), int(IconId::Close), int(IconId::CloseOver)),
    };
    connect(m_listButtons[0], &QPushButton::clicked, this, &CMessageDlg::OnConference);
    m_listButtons[1]->setEnabled(windows.ContactEditor() != nullptr);
    connect(m_listButtons[1], &QPushButton::clicked, this, &CMessageDlg::OnAdd);
    connect(m_listButtons[2], &QPushButton::clicked, this, &CMessageDlg::OnBlock);
    connect(m_listButtons[3], &QPushButton::clicked, this, &CMessageDlg::OnForward);
    connect(m_listButtons[4], &QPushButton::clicked, this, &CMessageDlg::OnReply);
    connect(m_listButtons[5], &QPushButton::clicked, this, &CMessageDlg::OnClose);
    connect(m_pView, &CMessageTextView::closeRequested, this, &CMessageDlg::OnClose);
    // Enter closes the window unless the focused widget uses the key itself.
    m_listButtons[5]->setDefault(true);
    FitSize();
}

CMessageDlg::~CMessageDlg() = default;

void CMessageDlg::OnConference()
{
    const QList<const ContactEntry*> entries =
        m_windows.Controller().Contacts().EntriesOf(m_data.m_strSender);
    // An address can stand in several contact entries; the first one's nickname is used, and an
    // empty string when there is none.
    const QString nickname = ConferenceNicknameFor(
        m_data.m_strSender, entries.isEmpty() ? QString() : entries.first()->m_strNickname);
    m_windows.RequestConference(m_data.m_strSender, nickname, false);
}

CIconButton* CMessageDlg::MakeButton(const QString& caption, int normal, int over)
{
    auto* button = new CIconButton(caption, this);
    button->SetIcons(IconId(normal), IconId(over));
    // Keeps Close the default button while another one has the focus. With TabFocus below, a mouse
    // click leaves the focus where it was.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

CIconButton* CMessageDlg::Button(const QString& caption) const
{
    // Matches the shown, translated caption; null when no button has it.
    for (CIconButton* button : m_listButtons)
        if (button->text() == caption)
            return button;
    return nullptr;
}

void CMessageDlg::FitSize()
{
    // Narrow messages still get 100 pixels of text. With a 16 pixel scroll bar and a 1 pixel
    // frame, a stored width of 60 gives 100 + 16 + 2 = 118.
    const int nTextWidth = qMax(100, m_data.m_nTextWidth);
    const int nScroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int nFrame = 2 * m_pView->frameWidth();
    const int nWidth = nTextWidth + nScroll + nFrame;
    const int nLines = m_pView->LineCountAt(nTextWidth, kMaxMessageViewLines);
    // The same parts as in LayOut, from top to bottom. LayOut gives the view what the others
    // leave, which at this height is exactly MessageViewHeight; a part changed in one method has
    // to change in the other.
    int nHeight = kMargin + m_pTopLine->sizeHint().height() +
                  MessageViewHeight(nLines, m_nLineHeight) + m_pTime->sizeHint().height() + kGap +
                  kMessageButtonHeight + kMargin;
    // isVisibleTo answers for the time the window is shown; isVisible would be false here while
    // the window is still hidden.
    if (m_pQuoted->isVisibleTo(this))
        nHeight += QuotedBoxHeight(m_nLineHeight);
    // The six buttons set a lower limit: at a button width of 50 that is 6 * 52 + 8 = 320, even
    // for a narrower text.
    resize(qMax(nWidth, 6 * (ButtonWidth() + 2) + 8), nHeight);
}

int CMessageDlg::ButtonWidth() const
{
    // The widest caption sets one width for the whole row, with kMessageButtonWidth as the
    // minimum.
    int nWidth = kMessageButtonWidth;
    for (const CIconButton* button : m_listButtons)
        nWidth = qMax(nWidth, button->WidthToFit(kMessageButtonHeight));
    return nWidth;
}

void CMessageDlg::LayOut()
{
    const int w = width();
    const int h = height();
    const int nTop = m_pTopLine->sizeHint().height();
    m_pTopLine->setGeometry(0, 2, w, nTop);
    // Placed from the bottom up: buttons, time, then the quoted box if there is one. The view
    // fills the rest.
    const int nButtonsTop = h - kMessageButtonHeight - kMargin;
    const int nButtonW = ButtonWidth();
    const QList<int> lefts = MessageButtonLefts(w, nButtonW);
    for (int i = 0; i < m_listButtons.size(); ++i)
        m_listButtons[i]->setGeometry(lefts[i], nButtonsTop, nButtonW, kMessageButtonHeight);
    const int nTimeHeight = m_pTime->sizeHint().height();
    const int nTimeTop = nButtonsTop - kGap - nTimeHeight;
    m_pTime->setGeometry(0, nTimeTop, w, nTimeHeight);
    int nViewBottom = nTimeTop;
    if (m_pQuoted->isVisibleTo(this)) {
        const int nQuoted = QuotedBoxHeight(m_nLineHeight);
        m_pQuoted->setGeometry(0, nTimeTop - nQuoted, w, nQuoted);
        nViewBottom -= nQuoted;
    }
    const int nViewTop = kMargin + nTop;
    // In a window too low for the fixed parts the remainder would be negative, so it stops at 0.
    m_pView->setGeometry(0, nViewTop, w, qMax(0, nViewBottom - nViewTop));
    m_pView->MarkLinks();
}

void CMessageDlg::ShowPlaced(QWidget* centreOn)
{
    FitSize();
    // A hidden widget gets its resize event when it is shown, so the children are placed here
    // without waiting for resizeEvent.
    LayOut();
    if (centreOn) {
        PlaceFrameAt(WindowPlacer::CentredOver(this, centreOn).topLeft());
    } else {
        // "New Message Location" in the work area of the screen the user works on.
        const QList<QRect> areas = WindowPlacer::AvailableAreas();
        const QWidget* recent = RecentWindow();
        QRect workArea = recent ? WindowPlacement::AreaFor(WindowPlacer::FrameRect(recent), areas)
                                : (areas.isEmpty() ? QRect() : areas.first());
        // Reached with no usable screen area; a fixed rectangle then keeps the placement from
        // working with an empty one.
        if (workArea.isEmpty())
            workArea = QRect(0, 0, 1024, 768);
        PlaceFrameAt(PlaceMessageWindow(workArea, WindowPlacer::FrameRect(this).size(),
                                        m_data.m_nPlacement));
    }
    if (m_data.m_bActivate) {
        show();
        raise();
        activateWindow();
    } else {
        // On top of the others, and the keyboard stays where the user is typing.
        setAttribute(Qt::WA_ShowWithoutActivating);
        show();
        raise();
    }
    // A long message starts at its first line.
    m_pView->verticalScrollBar()->setValue(0);
}

void CMessageDlg::SendReadOnce()
{
    if (m_bReadSent)
        return;
    // Set before the call, so a close that happens during it doesn't report a second time.
    m_bReadSent = true;
    m_windows.Controller().MessageWindowDone(m_data.m_strSender, m_data.m_body.m_strId);
}

void CMessageDlg::OnClose()
{
    // close() leads to closeEvent, which calls SendReadOnce again; the flag turns that second call
    // into nothing.
    SendReadOnce();
    close();
}

void CMessageDlg::OnReply()
{
    m_windows.OpenComposer(QString(), MakeReplyQuote(m_data.m_body.m_strText),
                           {{m_data.m_strSender, m_data.m_strSenderDisplay}});
    // Every Reply tells the sender; when the window stays, its Close tells it again.
    m_windows.Controller().MessageWindowDone(m_data.m_strSender, m_data.m_body.m_strId);
    if (m_data.m_bCloseOnReply) {
        // The report went out just above, so the flag is set before close() to keep closeEvent
        // from repeating it.
        m_bReadSent = true;
        close();
    }
}

void CMessageDlg::OnForward()
{
    // The text goes in as the message itself, not as a quote, and no recipient is given. The
    // window stays open and nothing is reported.
    m_windows.OpenComposer(m_data.m_body.m_strText);
}

void CMessageDlg::OnBlock()
{
    // Any answer but Yes, closing the question included, leaves the sender alone. The window stays
    // open either way.
    if (QMessageBox::question(this, QGuiApplication::applicationDisplayName(),
                              MessagingText::BlockQuestion(),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        m_windows.Controller().BlockSender(m_data.m_strSender);
}

void CMessageDlg::closeEvent(QCloseEvent* event)
{
    // Covers closes that don't come through OnClose, such as the title bar's button.
    SendReadOnce();
    CBaseDlg::closeEvent(event);
}

void CMessageDlg::resizeEvent(QResizeEvent* event)
{
    CBaseDlg::resizeEvent(event);
    LayOut();
}

void CMessageDlg::changeEvent(QEvent* event)
{
    CBaseDlg::changeEvent(event);
    // The event comes both on gaining and on losing activation; isActiveWindow picks out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        m_pView->setFocus();
        // Putting the cursor at the end can scroll a long message down, so the scroll bar goes
        // back to 0 afterwards.
        QTextCursor end = m_pView->textCursor();
        end.movePosition(QTextCursor::End);
        m_pView->setTextCursor(end);
        m_pView->verticalScrollBar()->setValue(0);
    }
}

void CMessageDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape would otherwise reach QDialog's reject(); going through OnClose sends the read
    // report. The Cut shortcut closes the window too.
    if (event->matches(QKeySequence::Cut) || event->key() == Qt::Key_Escape) {
        OnClose();
        return;
    }
    CBaseDlg::keyPressEvent(event);
}

// The editor is looked up again at the click, not remembered from the constructor, so one that is
// gone by then makes this do nothing.
void CMessageDlg::OnAdd()
{
    // The sender goes into the contact list editor, which asks for the group.
    if (CContactEditorController* editor = m_windows.ContactEditor())
        editor->OpenContactListEditor(CContactEditorController::EditorMode::AddAddress,
                                      m_data.m_strSender);
}
