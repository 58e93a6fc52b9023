/*
 * Shows one conference in a hand-laid window and carries traffic both ways between the user and
 * the CConference it owns. The constructor builds widgets and menus first and registers the window
 * as the conference's view last, because the view methods use those widgets. User actions go down
 * to the conference or the desk; message lines, toggles, flashing and the end of the conference
 * come back through the view methods. The format states are shared by the buttons, the caret and
 * the reset after a send. Closing stores the size and may save the transcript; destruction then
 * frees the conference.
 */
#include "conference/widgets/ConferenceDlg.h"

#include "conference/ConferenceTexts.h"
#include "conference/widgets/ChatInputEdit.h"
#include "conference/widgets/ChatView.h"
#include "conference/widgets/ConferenceDesk.h"
#include "conference/widgets/ConferencePeopleList.h"
#include "conference/widgets/PickNamesDlg.h"
#include "messaging/MessagingTexts.h"
#include "core/SettingsStore.h"
#include "ui/IconButton.h"
#include "ui/ImageButton.h"
#include "ui/ReadableColour.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace {

// These indexes select the same format in kFormatIcons, m_formatButtons and m_formatStates, so the
// order of all three must stay bold, italic, underline.
constexpr int kBold = 0;
constexpr int kItalic = 1;
constexpr int kUnderline = 2;

// Off, on and mouse-over pictures of the three format buttons.
struct FormatIcons
{
    IconId off;
    IconId on;
    IconId over;
};
constexpr FormatIcons kFormatIcons[] = {
    {IconId::BoldOff, IconId::BoldOn, IconId::BoldOver},
    {IconId::ItalicOff, IconId::ItalicOn, IconId::ItalicOver},
    {IconId::UnderlineOff, IconId::UnderlineOn, IconId::UnderlineOver},
};

// Used as the font box's first text, as the input document's default font and as the fallback when
// the font box is empty.
const QString kArial = QStringLiteral("Arial");

// The band between the transcript and the people list: dragging it sizes the people list.
class Band : public QWidget
{
public:
    explicit Band(CConferenceDlg& owner) : QWidget(&owner), m_owner(owner)
    {
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_bDragging = event->button() == Qt::LeftButton;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Qt keeps sending moves to the band while the button is held, even when the pointer has
        // left its few pixels. The position is mapped to the window because the band itself moves
        // during the drag, so its own coordinates shift.
        if (m_bDragging)
            m_owner.DragSplitterTo(mapToParent(event->position().toPoint()).x());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only the release of the left button ends a drag, so a click with another button stores
        // nothing.
        if (m_bDragging && event->button() == Qt::LeftButton) {
            m_bDragging = false;
            m_owner.EndSplitterDrag();
        }
    }

private:
    CConferenceDlg& m_owner;
    bool m_bDragging = false;
};

} // namespace

// The conference must not be null: its description and people are read at once. The desk and the
// settings are kept as references and must outlive the window.
CConferenceDlg::CConferenceDlg(std::unique_ptr<CConference> conference, IConferenceDesk& desk,
                               const CSettingsStore& settings, QWidget* parent)
    : CBaseDlg(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_pConference(std::move(conference)), m_desk(desk), m_settings(settings)
{
    // An accepted close deletes the window, so it has to be created with new. A close that
    // closeEvent ignores leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    setWindowTitle(m_pConference->Description());
    setObjectName(QStringLiteral("Conference"));

    m_pTranscript = new CChatView(this);
    m_pPeople = new CConferencePeopleList(m_pConference->People(), this);
    m_pSplitter = new Band(*this);
    m_pInput = new CChatInputEdit(this);
    m_pSend = new CImageButton(tr("ZIRV"), this);
    m_pSend->SetImages(QStringLiteral("nzirv"), QStringLiteral("dzirv"), QStringLiteral("ozirv"),
                       kSendSize, kSendSize);
    BuildFormatBar();
    BuildMenus();
    m_pTranscript->setAccessibleName(tr("Transcript"));
    m_pPeople->setAccessibleName(tr("People"));
    m_pInput->setAccessibleName(tr("Message"));
    // Enter belongs to the input box: no button of the window is a default one.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // Reading order: the transcript, the people, the format bar, then the line being written.
    QWidget* order[] = {m_pTranscript, m_pPeople,  m_formatButtons[kBold],
                        m_formatButtons[kItalic], m_formatButtons[kUnderline],
                        m_pFontBox,    m_pSizeBox, m_pJoin, m_pInput, m_pSend};
    // Each call links one neighbouring pair, so the loop starts at 1. All the widgets in the array
    // must exist by now, including those made by BuildFormatBar.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A click can take the focus to the button, so it is handed back for the next line. Sending
    // from the input box needs no such step.
    connect(m_pSend, &QPushButton::clicked, this, [this] {
        Send();
        m_pInput->setFocus();
    });
    connect(m_pInput, &CChatInputEdit::sendRequested, this, &CConferenceDlg::Send);
    connect(m_pInput, &CChatInputEdit::caretFormat, this, &CConferenceDlg::OnCaretFormat);
    // Every edit reports the whole plain text to the conference. Send and EndConference block the
    // input's signals while they clear it, so those changes are not reported.
    connect(m_pInput, &QTextEdit::textChanged, this,
            [this] { m_pConference->InputChanged(m_pInput->toPlainText()); });
    // popup() returns at once and the choice comes later, which is why PrepareMenu stores the
    // person in members for the menu handlers to read.
    connect(m_pPeople, &CConferencePeopleList::menuRequested, this,
            [this](const QString& email, const QString& nickname, bool bInvited,
                   const QPoint& at) { PrepareMenu(email, nickname, bInvited)->popup(at); });
    connect(m_pPeople, &CConferencePeopleList::personActivated, this,
            [this](const QString& email, const QString& nickname) {
                m_desk.OpenComposer(email, nickname);
            });
    connect(m_pPeople, &CConferencePeopleList::contactDropped, this,
            [this](const QString& email, const QString& nickname) {
                m_pConference->Invite(email, nickname);
            });
    m_timerFlash.setInterval(kFlashMs);
    connect(&m_timerFlash, &QTimer::timeout, this, &CConferenceDlg::OnFlashTick);

    // A stored width outside the limits is pulled in: 20 becomes 100 and 500 becomes 300.
    m_nPeopleWidth = std::clamp(m_settings.Get(SettingKey::ChatNamesWidth), kMinPeopleWidth,
                                kMaxPeopleWidth);
    // Reads the font box, the size box and the button states, so it can run only after
    // BuildFormatBar.
    ResetInputFormat();
    // Comes last: from here on the conference can call the view methods, which use the widgets and
    // toggle actions made above.
    m_pConference->SetView(this);
}

CConferenceDlg::~CConferenceDlg()
{
    // The conference goes first (it leaves the server's conference); the list stops using
    // its people before that.
    m_pPeople->setModel(nullptr);
    // With the view cleared, the conference has no window to call while it is being destroyed.
    m_pConference->SetView(nullptr);
    m_pConference.reset();
}

void CConferenceDlg::BuildFormatBar()
{
    for (int i = 0; i < 3; ++i) {
        // QT_TR_NOOP only marks the words for translation; the tr() calls below look them up at
        // run time.
        static const char* const kNames[] = {QT_TR_NOOP("Bold"), QT_TR_NOOP("Italic"),
                                             QT_TR_NOOP("Underline")};
        auto* button = new CIconButton(QString(), this);
        button->setAccessibleName(tr(kNames[i]));
        button->setToolTip(tr(kNames[i]));
        // The button can be reached with Tab, but a mouse click does not move the focus out of the
        // input box.
        button->setFocusPolicy(Qt::TabFocus);
        // Must be stored before ShowFormatButton, which finds the button through this array.
        m_formatButtons[std::size_t(i)] = button;
        ShowFormatButton(i);
        connect(button, &QPushButton::clicked, this, [this, i] { FlipFormat(i); });
    }

    m_pFontBox = new QComboBox(this);
    m_pFontBox->setEditable(true);
    // A typed name is not added to the list of families, but it stays in the edit field, where
    // ResetInputFormat reads it.
    m_pFontBox->setInsertPolicy(QComboBox::NoInsert);
    m_pFontBox->setAccessibleName(tr("Font"));
    if (m_pFontBox->lineEdit())
        m_pFontBox->lineEdit()->setAccessibleName(tr("Font")); // the typing field of the box
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    m_pFontBox->addItems(families);
    m_pFontBox->setEditText(kArial);
    // textActivated reports a choice by the user, not setEditText, so OnCaretFormat can change the
    // shown face without formatting the text again. The format holds the family alone, and merging
    // it leaves size and style as they are.
    connect(m_pFontBox, &QComboBox::textActivated, this, [this](const QString& face) {
        QTextCharFormat f;
        f.setFontFamilies({face});
        ApplyToInput(f);
    });

    m_pSizeBox = new QComboBox(this);
    m_pSizeBox->setAccessibleName(tr("Size"));
    // The entries are steps above 10 points, not point sizes: entry 0 gives 10 points and entry 9
    // gives 19. ResetInputFormat uses the same sum, so the two must change together.
    for (int n = 0; n <= 9; ++n)
        m_pSizeBox->addItem(QString::number(n));
    m_pSizeBox->setCurrentIndex(0);
    connect(m_pSizeBox, &QComboBox::activated, this, [this](int n) {
        QTextCharFormat f;
        f.setFontPointSize(10 + n);
        ApplyToInput(f);
    });

    m_pJoin = new CIconButton(tr("Join / Create"), this);
    m_pJoin->SetIcons(IconId::JoinConference, IconId::JoinConference);
    m_pJoin->SetIconLeft(true);
    connect(m_pJoin, &QPushButton::clicked, this, [this] { m_pConference->OpenCenter(); });
}

void CConferenceDlg::BuildMenus()
{
    m_pMenuBar = new QMenuBar(this);
    QMenu* file = m_pMenuBar->addMenu(tr("&File"));
    file->addAction(tr("&Save..."), this, [this] { SaveTranscript(); });
    file->addAction(tr("E&xit"), this, &QWidget::close);

    m_pConferenceMenu = m_pMenuBar->addMenu(tr("&Conference"));
    m_pConferenceMenu->addAction(tr("&Invite..."), this, &CConferenceDlg::OpenInvite);
    m_pConferenceMenu->addAction(tr("&Join. . ."), this, [this] { m_pConference->OpenCenter(); });

    m_pPreferencesMenu = m_pMenuBar->addMenu(tr("&Preferences"));
    // The order here is only the order in the menu. Each action is stored under its toggle's enum
    // value, where ApplyToggle and ToggleAction look for it.
    const std::pair<ConferenceToggle, QString> toggles[] = {
        {ConferenceToggle::OnTop, tr("Always on &Top")},
        {ConferenceToggle::Flash, tr("&Flash on New Message")},
        {ConferenceToggle::Foreground, tr("Bring to &Foreground on New Message")},
        {ConferenceToggle::CtrlEnter, tr("&Send with Ctrl-Enter")},
        {ConferenceToggle::Timestamp, tr("Show T&imestamp")},
        {ConferenceToggle::PlaySound, tr("&Play Sound")},
    };
    for (const auto& [toggle, text] : toggles) {
        QAction* action = m_pPreferencesMenu->addAction(text);
        action->setCheckable(true);
        // A lambda can capture a structured binding only from C++20 on, and the array behind it is
        // local, so the value is copied.
        const ConferenceToggle t = toggle;
        // triggered fires on the user's choice but not on setChecked, so ApplyToggle can set the
        // tick without flipping the toggle again.
        connect(action, &QAction::triggered, this, [this, t] { m_pConference->Flip(t); });
        m_toggleActions[std::size_t(toggle)] = action;
    }

    // The people list's two menus, built once; "Info..." is renamed at each right click.
    m_pMemberMenu = new QMenu(this);
    // Positions in this list matter: PrepareMenu renames entry 0 and enables entries 4 and 5, Punt
    // and Ban. The separator is not in the list and takes no number, so a new action in the middle
    // shifts the later ones.
    m_listMemberActions << m_pMemberMenu->addAction(tr("Info..."), this, [this] {
        if (!m_strSelectedEmail.isEmpty())
            m_desk.OpenUserInfo(m_strSelectedEmail, m_strSelectedNickname, this);
    });
    m_listMemberActions << m_pMemberMenu->addAction(tr("Add to Contact List"), this, [this] {
        m_desk.AddToContactList(m_strSelectedEmail, m_strSelectedNickname, this);
    });
    m_listMemberActions << m_pMemberMenu->addAction(tr("Send a Message"), this, [this] {
        m_desk.OpenComposer(m_strSelectedEmail, m_strSelectedNickname);
    });
    m_listMemberActions << m_pMemberMenu->addAction(tr("Private Conference"), this, [this] {
        m_pConference->PrivateConferenceWith(m_strSelectedEmail, m_strSelectedNickname);
    });
    m_pMemberMenu->addSeparator();
    // Punt and Ban ask the list for its selected row when they are chosen, while the entries above
    // use the person stored by PrepareMenu. The list makes the clicked row current before it asks
    // for the menu.
    m_listMemberActions << m_pMemberMenu->addAction(
        tr("Punt"), this, [this] { m_pConference->Punt(m_pPeople->SelectedEmail()); });
    m_listMemberActions << m_pMemberMenu->addAction(
        tr("Ban"), this, [this] { m_pConference->Ban(m_pPeople->SelectedEmail()); });

    m_pInvitedMenu = new QMenu(this);
    m_pInvitedInfo = m_pInvitedMenu->addAction(tr("Info..."), this, [this] {
        if (!m_strSelectedEmail.isEmpty())
            m_desk.OpenUserInfo(m_strSelectedEmail, m_strSelectedNickname, this);
    });
    m_pCancelInvite = m_pInvitedMenu->addAction(tr("Cancel Invite"), this, [this] {
        m_pConference->CancelInvite(m_strSelectedEmail, m_strSelectedNickname);
    });
}

// value() returns a null pointer for an index outside the list instead of failing.
QAction* CConferenceDlg::MemberAction(int index) const
{
    return m_listMemberActions.value(index);
}

// Stores the person first, since the handlers of both menus read these members when an entry is
// chosen. An invited person gets the short menu, and the member menu is then left untouched.
// Administrator rights are asked for at each call, so a change in them shows at the next right
// click.
QMenu* CConferenceDlg::PrepareMenu(const QString& email, const QString& nickname, bool bInvited)
{
    m_strSelectedEmail = email;
    m_strSelectedNickname = nickname;
    const QString info = ConferenceText::InfoFor(nickname, email);
    if (bInvited) {
        m_pInvitedInfo->setText(info);
        return m_pInvitedMenu;
    }
    m_listMemberActions[0]->setText(info);
    const bool admin = m_pConference->IsAdministrator();
    m_listMemberActions[4]->setEnabled(admin);
    m_listMemberActions[5]->setEnabled(admin);
    return m_pMemberMenu;
}

void CConferenceDlg::OnInitDialog()
{
    m_pConference->Open();
    // A stored size below 100, such as 0, becomes 100. The resize leads to resizeEvent, which
    // places the controls.
    resize(std::max(100, m_settings.Get(SettingKey::ChatWidth)),
           std::max(100, m_settings.Get(SettingKey::ChatHeight)));
    m_pInput->setFocus();
}

// --- Layout -----------------------------------------------------------------------------------

void CConferenceDlg::LayOut()
{
    const int top = m_pMenuBar->sizeHint().height();
    m_pMenuBar->setGeometry(0, 0, width(), top);
    const int w = width();
    const int h = height() - top;
    const int bw = kFormatButtonSize;
    const int bh = kFormatButtonSize;
    const int ih = kInputHeight;
    const int pw = m_nPeopleWidth;

    // The 13 pixels are the gaps around the three bands. With h = 400 the list is 400 - 24 - 48 -
    // 13 = 315 high and ends at 317, the format bar runs from 321 to 345 and the input from 347 to
    // 395, all counted from below the menu bar. The lower bound of 0 avoids a negative height in a
    // very small window.
    const int listHeight = std::max(0, h - bh - ih - 13);
    m_pTranscript->setGeometry(5, top + 2, std::max(0, w - pw - 12), listHeight);
    m_pPeople->setGeometry(w - pw - 5, top + 2, pw, listHeight);
    // With w = 500 and a people width of 125, the transcript ends at 368, the band covers 368 to
    // 371 and the list starts at 370. The band overlaps the list by a pixel, so it is raised to
    // stay on top and receive the mouse there.
    m_pSplitter->setGeometry(w - pw - 7, top + 2, 3, listHeight);
    m_pSplitter->raise();

    const int barY = top + h - bh - ih - 7;
    m_formatButtons[kBold]->setGeometry(12, barY, bw, bh);
    m_formatButtons[kItalic]->setGeometry(bw + 14, barY, bw, bh);
    m_formatButtons[kUnderline]->setGeometry(2 * bw + 16, barY, bw, bh);
    const int boxHeight = m_pFontBox->sizeHint().height();
    // The combo boxes keep their natural height and are centred on the taller or shorter button
    // row.
    const int boxY = barY + (bh - boxHeight) / 2;
    m_pFontBox->setGeometry(3 * bw + 46, boxY, kFontBoxWidth, boxHeight);
    m_pSizeBox->setGeometry(3 * bw + 46 + kFontBoxWidth + 2, boxY, kSizeBoxWidth, boxHeight);
    const int joinWidth = m_pJoin->sizeHint().width();
    m_pJoin->setGeometry(w - joinWidth - 5, barY, joinWidth, bh);

    const int inputY = top + h - ih - 5;
    m_pInput->setGeometry(5, inputY, std::max(0, w - kSendSize - 12), ih);
    // The button is centred on the input's height: (48 - 32) / 2 puts it 8 pixels below the
    // input's top edge.
    m_pSend->setGeometry(w - kSendSize - 5, inputY + (ih - kSendSize) / 2, kSendSize, kSendSize);
}

void CConferenceDlg::resizeEvent(QResizeEvent* event)
{
    CBaseDlg::resizeEvent(event);
    LayOut();
}

void CConferenceDlg::DragSplitterTo(int x)
{
    // Reverses the list's position in LayOut, x = width - people width - 5. In a window 500 wide,
    // x = 370 gives 125, while x = 100 gives 395 and is held at 300.
    m_nPeopleWidth = std::clamp(width() - x - 5, kMinPeopleWidth, kMaxPeopleWidth);
    LayOut();
}

void CConferenceDlg::EndSplitterDrag()
{
    // Stored once the drag ends: each store reaches the disk.
    m_settings.Set(SettingKey::ChatNamesWidth, m_nPeopleWidth);
}

// --- Input and formats ----------------------------------------------------------------------------

void CConferenceDlg::ShowFormatButton(int index)
{
    const FormatIcons& icons = kFormatIcons[index];
    m_formatButtons[std::size_t(index)]->SetIcons(
        m_formatStates[std::size_t(index)] ? icons.on : icons.off, icons.over);
}

// Returns the focus to the input so that typing can go on. Merging changes only the properties set
// in the format, for the selected text or, without a selection, for what is typed next.
void CConferenceDlg::ApplyToInput(const QTextCharFormat& format)
{
    m_pInput->setFocus();
    m_pInput->mergeCurrentCharFormat(format);
}

void CConferenceDlg::FlipFormat(int index)
{
    // A reference, so the flip reaches the member array before ShowFormatButton reads it.
    bool& state = m_formatStates[std::size_t(index)];
    state = !state;
    ShowFormatButton(index);
    QTextCharFormat f;
    if (index == kBold)
        f.setFontWeight(state ? QFont::Bold : QFont::Normal);
    else if (index == kItalic)
        f.setFontItalic(state);
    else
        f.setFontUnderline(state);
    ApplyToInput(f);
}

// Makes the buttons and the font box follow the text at the caret. The states stored here are also
// what the next FlipFormat inverts and what ResetInputFormat applies. The signal carries no size,
// so the size box keeps its entry.
void CConferenceDlg::OnCaretFormat(bool bBold, bool bItalic, bool bUnderline, const QString& face)
{
    m_formatStates = {bBold, bItalic, bUnderline};
    for (int i = 0; i < 3; ++i)
        ShowFormatButton(i);
    m_pFontBox->setEditText(face);
}

void CConferenceDlg::ResetInputFormat()
{
    // After a send: the face of the font box, the size of the size box, the three buttons'
    // states, black (the input's text colour where black does not show).
    QFont base(kArial);
    base.setPointSize(10);
    m_pInput->document()->setDefaultFont(base);
    QTextCharFormat f;
    const QString face = m_pFontBox->currentText().isEmpty() ? kArial : m_pFontBox->currentText();
    f.setFontFamilies({face});
    // A combo box without a current entry reports -1, which counts as 0 and gives 10 points; entry
    // 4 gives 14.
    f.setFontPointSize(10 + std::max(0, m_pSizeBox->currentIndex()));
    f.setFontWeight(m_formatStates[kBold] ? QFont::Bold : QFont::Normal);
    f.setFontItalic(m_formatStates[kItalic]);
    f.setFontUnderline(m_formatStates[kUnderline]);
    const QPalette& input = m_pInput->palette();
    f.setForeground(ReadableColour::OrText(QColor(Qt::black), input.color(QPalette::Base),
                                           input.color(QPalette::Text)));
    // Replaces the whole current format, unlike the merge in ApplyToInput, so nothing of the
    // earlier format remains.
    m_pInput->setCurrentCharFormat(f);
}

void CConferenceDlg::Send()
{
    if (!m_pConference->Send(m_pInput->Runs()))
        return; // nothing but white space: it stays where it is
    // The blocker lasts to the end of the method and holds back caretFormat as well as
    // textChanged. The button states therefore reach ResetInputFormat as they were at the send.
    const QSignalBlocker quiet(m_pInput); // a cleared box after a send notices nothing
    m_pInput->clear();
    ResetInputFormat();
}

void CConferenceDlg::OpenInvite()
{
    CPickNamesDlg pick(ConferenceText::InvitePrompt(), m_desk.OnlineContacts(), this);
    // exec() waits for the answer; cancelling invites nobody, and accepting sends one invitation
    // for each checked person.
    if (pick.exec() != QDialog::Accepted)
        return;
    for (const ConferencePerson& person : pick.Checked())
        m_pConference->Invite(person.m_strEmail, person.m_strNickname);
}

// --- What the conference shows ---------------------------------------------------------------------

void CConferenceDlg::ShowMessageLine(const QString& nickname, const QTime& arrival,
                                     ChatColour colour, const QString& markup)
{
    m_pTranscript->AppendMessage(nickname, arrival, colour, markup);
}

void CConferenceDlg::ShowSystemLine(const QString& text, ChatColour colour)
{
    m_pTranscript->AppendSystemLine(text, colour);
}

void CConferenceDlg::ApplyToggle(ConferenceToggle toggle, bool bOn)
{
    m_toggleActions[std::size_t(toggle)]->setChecked(bOn);
    switch (toggle) {
    case ConferenceToggle::OnTop:
        // Setting the flag hides the window, so it is changed only when it differs from the wanted
        // state.
        if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != bOn) {
            // Has to be read before the flag changes, because afterwards the window is hidden in
            // either case.
            const bool visible = isVisible();
            setWindowFlag(Qt::WindowStaysOnTopHint, bOn);
            if (visible) {
                // Changing the flag hides the window; it comes back without taking the focus.
                setAttribute(Qt::WA_ShowWithoutActivating, true);
                show();
                setAttribute(Qt::WA_ShowWithoutActivating, false);
            }
        }
        break;
    case ConferenceToggle::CtrlEnter:
        m_pInput->SetCtrlEnter(bOn);
        break;
    case ConferenceToggle::Timestamp:
        m_pTranscript->SetTimestamp(bOn);
        break;
    // Nothing in the window depends on these three beyond the tick set above.
    case ConferenceToggle::Flash:
    case ConferenceToggle::Foreground:
    case ConferenceToggle::PlaySound:
        break;
    }
}

void CConferenceDlg::FlashUnlessActive()
{
    // A running timer means the window is already flashing, so further messages neither repeat the
    // alert nor restart the interval.
    if (isActiveWindow() || m_timerFlash.isActive())
        return;
    QApplication::alert(this);
    m_timerFlash.start();
}

void CConferenceDlg::OnFlashTick()
{
    // The first tick, a second after the start, shows "* Team *" for a conference described as
    // "Team", and the next one shows "Team" again.
    m_bFlashPhase = !m_bFlashPhase;
    setWindowTitle(m_bFlashPhase ? QStringLiteral("* %1 *").arg(m_pConference->Description())
                                 : m_pConference->Description());
}

void CConferenceDlg::StopFlashing()
{
    m_timerFlash.stop();
    // The flashing may stop on a marked caption, so the plain one is put back, and the next
    // flashing begins with the marked one again.
    m_bFlashPhase = false;
    setWindowTitle(m_pConference->Description());
}

void CConferenceDlg::changeEvent(QEvent* event)
{
    CBaseDlg::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; only gaining it
    // ends the flashing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        StopFlashing();
}

void CConferenceDlg::BringToForeground()
{
    // Brings a minimised window back first; raising and activating it come after. The window
    // system has the last word on who gets the keyboard.
    showNormal();
    raise();
    activateWindow();
}

void CConferenceDlg::EndConference()
{
    const QColor face = palette().color(QPalette::Button);
    for (QWidget* box : {static_cast<QWidget*>(m_pInput), static_cast<QWidget*>(m_pTranscript)})
        box->setPalette(ReadableColour::WithBase(box->palette(), face));
    {
        // Keeps the clearing from reaching InputChanged as if the user had edited the line.
        const QSignalBlocker quiet(m_pInput);
        m_pInput->clear();
    }
    // The transcript and the File menu stay enabled, so the text can still be read and saved. No
    // method of this class enables these controls again.
    m_pInput->setEnabled(false);
    m_pPeople->setEnabled(false);
    m_pSend->setEnabled(false);
    m_pConferenceMenu->setEnabled(false);
    m_pPreferencesMenu->setEnabled(false);
}

// --- Saving and closing ------------------------------------------------------------------------------

bool CConferenceDlg::SaveTranscript()
{
    const QString folder = m_settings.Get(SettingKey::ConferenceSaveDialog);
    const QString proposed = QDir(folder.isEmpty() ? QDir::homePath() : folder)
                                 .filePath(ConferenceText::TranscriptFileName());
    // The dialog asks before overwriting and takes existing folders only.
    const QString path = QFileDialog::getSaveFileName(this, tr("Save..."), proposed,
                                                      tr("Log files (*.log);;All files (*)"));
    if (path.isEmpty())
        return false;
    // Stored before the file is opened, so the chosen folder is remembered even if writing fails.
    // Only the folder is kept, without the file name.
    m_settings.Set(SettingKey::ConferenceSaveDialog, QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QMessageBox::warning(this, windowTitle(), MessagingText::ErrorOpeningFile());
        return false;
    }
    // write() may only fill a buffer; flushing here brings an error such as a full disk to light
    // while it can still be reported. The false result also keeps closeEvent from closing the
    // window.
    if (file.write(m_pTranscript->toPlainText().toUtf8()) < 0 || !file.flush()) {
        QMessageBox::warning(this, windowTitle(), file.errorString());
        return false;
    }
    return true;
}

void CConferenceDlg::reject()
{
    close(); // Escape takes the same way out as the close box
}

void CConferenceDlg::closeEvent(QCloseEvent* event)
{
    {
        // The block ends the writer's life before the question below opens a modal box. The size
        // is stored even if the user then cancels the closing.
        CSettingsWriter writer(m_settings);
        writer.Set(SettingKey::ChatWidth, width());
        writer.Set(SettingKey::ChatHeight, height());
    }
    if (m_pConference->AskToSave()) {
        const auto answer = QMessageBox::question(
            this, QCoreApplication::applicationName(), ConferenceText::SaveSessionQuestion(),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        // Cancel keeps the window open, and so does Yes when the file dialog is cancelled or the
        // file cannot be written. No, the default button, closes without saving.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !SaveTranscript())) {
            event->ignore();
            return;
        }
    }
    // QDialog's own closeEvent calls reject(), which here leads back to close(), so the event is
    // settled without the base class.
    event->accept();
}
