/*
 * Paints a contact list of groups and rows straight onto one frame and keeps it in step with a
 * contact model. Model signals either repaint the touched lines or mark the layout dirty; Relayout
 * then has Compute place the groups and hands the result to the scroll bar, the bottom controls
 * and the accessibility notice. Painting, hit testing and rectangle look-ups call EnsureLayout
 * first, so they read a current m_layout. The hover, drop and keyboard items are held as keys, not
 * pointers, and resolved against the model at each use. Scrolling by the user reaches m_nScroll
 * through the bar's valueChanged signal, which leads back into Relayout.
 */
#include "contacts/widgets/ContactListCtrl.h"

#include "ui/IconButton.h"
#include "ui/IconMenu.h"
#include "ui/IconStore.h"
#include "ui/IconTextButton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

using namespace ContactListLayout;

namespace {

constexpr int kIconSize = 16;
constexpr int kExpandIconX = 2;
constexpr int kExpandIconY = 1;
// Offset of the second unread icon from the first, so that two overlapping icons stand for several
// messages.
constexpr int kUnreadShiftX = 2;
constexpr int kUnreadShiftY = 3;

QFont ToQFont(const FontStyle& style)
{
    QFont font(style.m_strFamily);
    // QFont rejects a point size of zero or less, so the size is held at 1 or above.
    font.setPointSize(std::max(1, style.m_nPointSize));
    font.setBold(style.m_bBold);
    font.setItalic(style.m_bItalic);
    font.setUnderline(style.m_bUnderline);
    font.setStrikeOut(style.m_bStrikeOut);
    return font;
}

// The picture at its logical size, rendered for the pixel ratio of what is painted on, so it
// stays sharp on a high-density screen.
void DrawIcon(QPainter& p, IconId icon, const QPoint& at)
{
    CIconStore::Icon(icon).paint(&p, QRect(at, QSize(kIconSize, kIconSize)));
}

// Set on each button explicitly, so its family, size and weight win over the font SetListFont puts
// on the pane, which child widgets would otherwise inherit.
QFont ButtonFont()
{
    QFont font(DefaultFontFamily());
    font.setPointSize(10);
    font.setBold(true);
    return font;
}

} // namespace

// ---- construction ---------------------------------------------------------------------------

CContactListCtrl::CContactListCtrl(CContactList* model, CContactCommands* commands,
                                   QWidget* parent)
    : QFrame(parent), m_pModel(model), m_pCommands(commands)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Without tracking, Qt reports mouse moves only while a button is held, and hovering over a
    // row would go unnoticed.
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Contacts"));
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole clip
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Must exist before SetListFont runs below, because that sets the bar's step and calls
    // Relayout, which asks for its size hint.
    m_pScrollBar = new QScrollBar(Qt::Vertical, this);
    m_pScrollBar->hide();
    connect(m_pScrollBar, &QScrollBar::actionTriggered, this, &CContactListCtrl::OnScrollAction);
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, &CContactListCtrl::OnScrollValue);

    m_pTip = new CListTipWnd(this);
    m_timerTooltip.setInterval(kTooltipDelayMs);
    connect(&m_timerTooltip, &QTimer::timeout, this, &CContactListCtrl::OnTooltipTick);

    // A change to a contact's entries repaints rows without a layout; only layoutChanged and
    // stateChanged can move lines.
    connect(m_pModel, &CContactList::entriesChanged, this, &CContactListCtrl::RepaintEntries);
    connect(m_pModel, &CContactList::entriesChanged, this,
            &CContactListCtrl::NotifyAccessibleEntries);
    connect(m_pModel, &CContactList::groupChanged, this, &CContactListCtrl::RepaintGroup);
    connect(m_pModel, &CContactList::layoutChanged, this, &CContactListCtrl::ScheduleLayout);
    connect(m_pModel, &CContactList::stateChanged, this, [this] {
        ScheduleLayout();
        UpdateControls();
    });
    connect(m_pModel, &CContactList::showOfflineChanged, this, [this] { UpdateControls(); });

    // The order matters: SetListFont dereferences the switch and lays out all four bottom
    // controls, so they have to be built first. It also sets the row height that hit testing and
    // painting divide by.
    BuildControls();
    BuildMenus();
    SetListFont(DefaultFontFamily(), kDefaultFontSize);
    UpdateControls();
}

CContactListCtrl::~CContactListCtrl() = default;

void CContactListCtrl::BuildControls()
{
    m_pSwitch = new CIconTextButton(SwitchCaption(false), this);
    // The switch always works: it is drawn in the text colour, never greyed like the buttons
    // that are disabled while signed off.
    m_pSwitch->SetCaptionColour(palette().color(QPalette::Active, QPalette::WindowText));
    connect(m_pSwitch, &QPushButton::clicked, this, [this] { m_pModel->ToggleShowOffline(); });

    const auto makeButton = [this](const QString& caption, IconId normal, IconId over) {
        auto* button = new CIconButton(caption, this);
        button->SetIcons(normal, over);
        button->setFont(ButtonFont());
        return button;
    };
    m_pConference = makeButton(ConferenceCaption(), IconId::Conference, IconId::ConferenceOver);
    m_pFind = makeButton(FindCaption(), IconId::Find, IconId::FindOver);
    m_pAdd = makeButton(AddCaption(), IconId::Add, IconId::AddOver);
    connect(m_pConference, &QPushButton::clicked, this,
            [this] { m_pCommands->OpenConferenceCenter(); });
    // Find and Add open the same editor and differ only in the flag, which is why
    // UpdateOfferedButtons tests the same window for both.
    connect(m_pFind, &QPushButton::clicked, this, [this] { m_pCommands->OpenContactEditor(true); });
    connect(m_pAdd, &QPushButton::clicked, this, [this] { m_pCommands->OpenContactEditor(false); });
    UpdateOfferedButtons();
}

// Builds one menu per RowMenu value. Each action carries its command number as data, and
// RowMenuAction and GroupMenuAction find it again by that number, not by its text or position.
void CContactListCtrl::BuildMenus()
{
    for (RowMenu menu : {RowMenu::Online, RowMenu::Offline, RowMenu::Own, RowMenu::Blocked}) {
        auto* m = new CIconMenu(this);
        for (RowCommand command : kRowCommands) {
            // Indexed by the command's number, so the order must follow the RowCommand
            // enumerators; a command added to kRowCommands needs its icon here too.
            static constexpr IconId icons[] = {
                IconId::MenuSendMessage, IconId::MenuSendFile,   IconId::MenuSendEmail,
                IconId::MenuViewLog,     IconId::MenuViewInfo,   IconId::MenuUpdateNickname,
                IconId::MenuBlock,       IconId::MenuRemoveUser, IconId::MenuConference};
            IconId icon = icons[int(command)];
            // The blocked menu swaps only the icon; the action still carries RowCommand::Block, so
            // a look-up for Block finds it in all four menus.
            if (command == RowCommand::Block && menu == RowMenu::Blocked)
                icon = IconId::MenuUnblock;
            QAction* action = m->AddItem(ContactCommands::RowItemText(menu, command), icon);
            action->setData(int(command));
            if (ContactCommands::SeparatorAfter(command))
                m->addSeparator();
        }
        m_arrRowMenus[std::size_t(menu)] = m;
    }
    m_pGroupMenu = new CIconMenu(this);
    // Indexed by GroupCommand in the same way, so the two orders must stay equal.
    static constexpr IconId groupIcons[] = {IconId::MenuSendGroup, IconId::MenuMessageGroup,
                                            IconId::MenuGroupConference, IconId::MenuRemoveGroup};
    for (GroupCommand command : kGroupCommands) {
        if (ContactCommands::SeparatorBefore(command))
            m_pGroupMenu->addSeparator();
        QAction* action = m_pGroupMenu->AddItem(ContactCommands::GroupItemText(command),
                                                groupIcons[int(command)]);
        action->setData(int(command));
    }
}

QAction* CContactListCtrl::RowMenuAction(RowMenu menu, RowCommand command) const
{
    for (QAction* action : RowMenuWidget(menu)->actions()) {
        // A separator has no data, and an empty QVariant converts to 0. Without the first test a
        // separator would match whichever command has the number 0.
        if (!action->isSeparator() && action->data().toInt() == int(command))
            return action;
    }
    return nullptr;
}

QAction* CContactListCtrl::GroupMenuAction(GroupCommand command) const
{
    for (QAction* action : m_pGroupMenu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == int(command))
            return action;
    }
    return nullptr;
}

QWidget* CContactListCtrl::SwitchButton() const
{
    return m_pSwitch;
}
QWidget* CContactListCtrl::ConferenceButton() const
{
    return m_pConference;
}
QWidget* CContactListCtrl::FindButton() const
{
    return m_pFind;
}
QWidget* CContactListCtrl::AddButton() const
{
    return m_pAdd;
}

void CContactListCtrl::UpdateOfferedButtons()
{
    m_pConference->setEnabled(m_pCommands->Offers(ContactWindow::ConferenceCenter));
    m_pFind->setEnabled(m_pCommands->Offers(ContactWindow::ContactEditor));
    m_pAdd->setEnabled(m_pCommands->Offers(ContactWindow::ContactEditor));
}

void CContactListCtrl::SetBackgroundColour(std::optional<QColor> colour)
{
    // An empty optional returns the pane to its palette's window colour, through BackgroundColour.
    m_crBackground = colour;
    // The bottom controls are drawn over the pane's own colour, not over its palette's.
    m_pSwitch->SetBackdrop(colour);
    for (CIconButton* button : {m_pConference, m_pFind, m_pAdd})
        button->SetBackdrop(colour);
    update();
}

QColor CContactListCtrl::BackgroundColour() const
{
    return m_crBackground.value_or(palette().color(QPalette::Window));
}

// An empty family or a size of zero or less selects the default. The fonts are rebuilt before the
// row height is measured, and the height is set before Relayout, which passes it to Compute.
void CContactListCtrl::SetListFont(const QString& family, int pointSize)
{
    m_strFontFamily = family.isEmpty() ? DefaultFontFamily() : family;
    m_nFontSize = pointSize > 0 ? pointSize : kDefaultFontSize;
    for (ContactListLayout::ListFont f :
         {ListFont::Normal, ListFont::Bold, ListFont::Small, ListFont::ItalicUnderline,
          ListFont::Strike, ListFont::StrikeItalicUnderline}) {
        m_arrFonts[std::size_t(f)] = ToQFont(MakeFont(f, m_strFontFamily, m_nFontSize));
    }
    // One height, measured from the font in slot 0, serves headers and rows in every style;
    // HitTest and PaintGroup rely on it to turn a y position into a line by division.
    m_nRowHeight = ContactListLayout::RowHeight(QFontMetrics(m_arrFonts[0]).height());
    m_pSwitch->SetCaptionFont(m_arrFonts[0]);
    setFont(m_arrFonts[0]);
    m_pScrollBar->setSingleStep(m_nRowHeight);
    m_bLayoutDirty = true;
    Relayout();
}

const QFont& CContactListCtrl::ListFont(ContactListLayout::ListFont font) const
{
    return m_arrFonts[std::size_t(font)];
}

// ---- layout ---------------------------------------------------------------------------------

QRect CContactListCtrl::ClientRect() const
{
    QRect client = contentsRect();
    // The width depends on whether the bar is shown, so Relayout sets the bar's visibility before
    // it asks for this rectangle.
    if (m_pScrollBar->isVisible())
        client.setWidth(client.width() - m_pScrollBar->sizeHint().width());
    return client;
}

void CContactListCtrl::ScheduleLayout()
{
    // Raised at once, not in the queued call, so a paint or a look-up that comes first lays out
    // immediately; the queued call then finds the flag down and does nothing.
    m_bLayoutDirty = true;
    update();
    if (m_bLayoutQueued)
        return;
    // Many model changes in one turn of the event loop cost one layout.
    m_bLayoutQueued = true;
    // Passing the pane as context makes Qt drop the queued call if the pane is destroyed before it
    // runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the layout, so a model change that arrives during it can queue
            // another.
            m_bLayoutQueued = false;
            EnsureLayout();
        },
        Qt::QueuedConnection);
}

void CContactListCtrl::EnsureLayout()
{
    if (m_bLayoutDirty)
        Relayout();
}

// The reference is to the member itself, so its contents change with the next layout; don't hold
// rows or group pointers from it across model changes.
const ContactListLayout::Layout& CContactListCtrl::CurrentLayout()
{
    EnsureLayout();
    return m_layout;
}

void CContactListCtrl::Relayout()
{
    // Lowered before the work starts, so an EnsureLayout reached from within this method doesn't
    // begin a second layout.
    m_bLayoutDirty = false;
    ++m_nLayoutCount;
    const QRect contents = contentsRect();
    Metrics metrics;
    metrics.m_nRowHeight = m_nRowHeight;
    metrics.m_sizeClient = contents.size();
    metrics.m_nScrollBarWidth = m_pScrollBar->sizeHint().width();
    // The current position goes in as a request, and the one Compute settles on is taken back into
    // m_nScroll below.
    metrics.m_nRequestedScroll = m_nScroll;
    m_layout = Compute(*m_pModel, metrics);
    // Rows are placed relative to the client area's top-left corner.
    for (GroupPlacement& group : m_layout.m_listGroups)
        group.m_rect.translate(contents.topLeft());
    // The indexes belong to the previous list, and a pointer kept here could be that of a group no
    // longer laid out. Rows need no translation of their own, as their m_nY counts from the
    // group's top.
    m_hashGroupIndex.clear();
    for (int i = 0; i < m_layout.m_listGroups.size(); ++i)
        m_hashGroupIndex.insert(m_layout.m_listGroups[i].m_pGroup, i);

    m_nScroll = m_layout.m_nScrollPos;
    {
        // Changing the range can clamp the bar's old value and emit valueChanged. OnScrollValue
        // would take that for a scroll by the user and lay out again inside this layout.
        const QSignalBlocker block(m_pScrollBar);
        if (m_layout.m_bScrollBar) {
            m_pScrollBar->setRange(0, m_layout.m_nScrollMaximum);
            m_pScrollBar->setPageStep(m_layout.m_nScrollPage);
            m_pScrollBar->setValue(m_nScroll);
        }
    }
    const int barWidth = m_pScrollBar->sizeHint().width();
    // QRect::right() is the last column inside the rectangle, hence the 1. With contents from x 2
    // and 200 wide, right() is 201; a bar 16 wide starts at 186 and ends exactly at 201.
    m_pScrollBar->setGeometry(contents.right() + 1 - barWidth, contents.top(), barWidth,
                              contents.height());
    m_pScrollBar->setVisible(m_layout.m_bScrollBar);

    const QRect client = ClientRect();
    const auto place = [this](const BottomControls& c) {
        m_pSwitch->setGeometry(c.m_rectSwitch);
        m_pConference->setGeometry(c.m_rectConference);
        m_pFind->setGeometry(c.m_rectFind);
        m_pAdd->setGeometry(c.m_rectAdd);
    };
    // Placed at the normal size first, then again if a caption doesn't fit. The width passed the
    // second time is the larger of what Conference needs and twice the wider of Find and Add:
    // needs of 150, 60 and 80 give max(150, 160) = 160.
    place(PlaceBottomControls(client));
    // A translated caption too long for the buttons' own size widens them.
    if (!m_pConference->CaptionFits() || !m_pFind->CaptionFits() || !m_pAdd->CaptionFits())
        place(PlaceBottomControls(
            client, std::max(m_pConference->WidthToFit(20),
                             2 * std::max(m_pFind->WidthToFit(20), m_pAdd->WidthToFit(20)))));
    for (QWidget* w : {static_cast<QWidget*>(m_pSwitch), static_cast<QWidget*>(m_pConference),
                       static_cast<QWidget*>(m_pFind), static_cast<QWidget*>(m_pAdd)})
        w->setVisible(m_layout.m_bShowControls);

    // The row under the pointer may have gone.
    if (m_keyHover.IsSet() && !GroupOf(m_keyHover))
        ClearPointerState();
    update();
    NotifyAccessibleLayout();
}

void CContactListCtrl::UpdateControls()
{
    m_pSwitch->setText(SwitchCaption(m_pModel->IsShowOffline()));
    m_pSwitch->update();
}

// Uses the pointer only as a hash key and never follows it, so a group that isn't laid out simply
// gives an empty rectangle. A header cut short by the group's own height is reported at the cut
// height: 10 when a row is 18 and the group has 10.
QRect CContactListCtrl::GroupHeaderRect(const ContactGroup* group)
{
    EnsureLayout();
    const auto it = m_hashGroupIndex.constFind(group);
    if (it == m_hashGroupIndex.constEnd())
        return {};
    const GroupPlacement& placed = m_layout.m_listGroups[*it];
    return QRect(placed.m_rect.x(), placed.m_rect.y(), placed.m_rect.width(),
                 std::min(m_nRowHeight, placed.m_rect.height()));
}

// Gives an empty rectangle for null, for an entry whose group isn't laid out and for one without a
// visible row. The entry itself is dereferenced, so it must still be alive.
QRect CContactListCtrl::RowRect(const ContactEntry* entry)
{
    EnsureLayout();
    if (!entry)
        return {};
    const auto it = m_hashGroupIndex.constFind(entry->m_pGroup);
    if (it == m_hashGroupIndex.constEnd())
        return {};
    const GroupPlacement& placed = m_layout.m_listGroups[*it];
    for (const RowPlacement& row : placed.m_listRows) {
        if (row.m_pEntry != entry)
            continue;
        const QRect rect(placed.m_rect.x(), placed.m_rect.y() + row.m_nY, placed.m_rect.width(),
                         m_nRowHeight);
        // A row that reaches past the group's rectangle is trimmed to the part PaintGroup's clip
        // lets through.
        return rect.intersected(placed.m_rect);
    }
    return {};
}

// Takes a position in the pane's own coordinates, since Relayout has already moved the groups by
// the frame's corner. The answer is a header (no entry), a row, or nothing.
std::optional<CContactListCtrl::Hit> CContactListCtrl::HitTest(const QPoint& pos)
{
    EnsureLayout();
    for (const GroupPlacement& placed : m_layout.m_listGroups) {
        if (!placed.m_rect.contains(pos))
            continue;
        const int offset = pos.y() - placed.m_rect.y();
        const int k = offset / m_nRowHeight;
        Hit hit;
        hit.m_pGroup = placed.m_pGroup;
        if (k == 0) {
            hit.m_rect =
                QRect(placed.m_rect.x(), placed.m_rect.y(), placed.m_rect.width(), m_nRowHeight);
            return hit;
        }
        // Inside the group's rectangle but below its last row counts as no hit.
        if (k - 1 >= placed.m_listRows.size())
            return std::nullopt;
        const RowPlacement& row = placed.m_listRows[k - 1];
        hit.m_pEntry = row.m_pEntry;
        hit.m_rect = QRect(placed.m_rect.x(), placed.m_rect.y() + row.m_nY, placed.m_rect.width(),
                           m_nRowHeight);
        return hit;
    }
    return std::nullopt;
}

// Copies names out of the hit, so the key can outlive the group and entry it came from. An empty
// address marks a header.
CContactListCtrl::ItemKey CContactListCtrl::KeyOf(const Hit& hit) const
{
    ItemKey key;
    key.m_strGroup = hit.m_pGroup->m_strName;
    key.m_bOfflineGroup = hit.m_pGroup->m_bOfflineGroup;
    if (hit.m_pEntry)
        key.m_strEmail = hit.m_pEntry->m_strEmail;
    return key;
}

const ContactGroup* CContactListCtrl::GroupOf(const ItemKey& key) const
{
    if (!key.IsSet())
        return nullptr;
    // The flag is tested before the name, so an ordinary group with the same name as the offline
    // group can't be mistaken for it.
    if (key.m_bOfflineGroup)
        return m_pModel->OfflineGroup();
    return m_pModel->FindGroup(key.m_strGroup);
}

const ContactEntry* CContactListCtrl::EntryOf(const ItemKey& key) const
{
    const ContactGroup* group = GroupOf(key);
    if (!group || key.m_strEmail.isEmpty())
        return nullptr;
    // One address can have entries in several groups; the group in the key picks the right one. A
    // header's key gives null here.
    for (const ContactEntry* entry : m_pModel->EntriesOf(key.m_strEmail)) {
        if (entry->m_pGroup == group)
            return entry;
    }
    return nullptr;
}

// ---- repainting -----------------------------------------------------------------------------

void CContactListCtrl::RepaintEntries(const QString& email)
{
    if (m_bLayoutDirty)
        return; // the whole pane is repainted after the layout anyway
    for (const ContactEntry* entry : m_pModel->EntriesOf(email)) {
        const QRect rect = RowRect(entry);
        if (!rect.isEmpty())
            update(rect);
    }
}

void CContactListCtrl::RepaintGroup(const ContactGroup* group)
{
    // GroupHeaderRect would run the pending layout right now and so defeat the queueing in
    // ScheduleLayout.
    if (m_bLayoutDirty)
        return;
    const QRect rect = GroupHeaderRect(group);
    if (!rect.isEmpty())
        update(rect);
}

// Tries the row first. If the contact has gone but its group remains, the header is repainted
// instead; an unset key repaints nothing.
void CContactListCtrl::RepaintItem(const ItemKey& key)
{
    if (const ContactEntry* entry = EntryOf(key))
        update(RowRect(entry));
    else if (const ContactGroup* group = GroupOf(key))
        update(GroupHeaderRect(group));
}

QColor CContactListCtrl::ResolveColour(TextColour colour) const
{
    switch (colour) {
    case TextColour::HoverRed:
        return QColor::fromRgba(kHoverRgb);
    case TextColour::Highlight:
        return palette().color(QPalette::Highlight);
    case TextColour::WindowText:
        return palette().color(QPalette::WindowText);
    case TextColour::GrayText:
        return palette().color(QPalette::Disabled, QPalette::Text);
    }
    // Reached only by a value that no case names.
    return palette().color(QPalette::WindowText);
}

TextLook CContactListCtrl::TextLookOf(TextColour colour) const
{
    const QColor background = BackgroundColour();
    // The colour is worked out against the background in use, so a colour given to
    // SetBackgroundColour counts as well as the palette's.
    return {ReadableColour::On(ResolveColour(colour), background), background};
}

void CContactListCtrl::paintEvent(QPaintEvent* event)
{
    EnsureLayout();
    QPainter p(this);
    const QRect clip = event->rect();
    // Covers the frame's area too, which is why the frame is drawn last.
    p.fillRect(clip, BackgroundColour());
    const QRect client = ClientRect();
    // The prompt takes the place of the groups, the rule and the focus rectangle.
    if (m_layout.m_bShowPrompt) {
        p.setFont(ListFont(ListFont::ItalicUnderline));
        p.setPen(TextLookOf(TextColour::Highlight).text);
        p.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, SignOnPrompt());
    } else {
        const QRect rule = PlaceBottomControls(client).m_rectRule;
        if (rule.intersects(clip)) {
            // The dark part leaves out the bottom line and the light part the top one, so a rule
            // two pixels high gets one line of each.
            p.fillRect(rule.adjusted(0, 0, 0, -1), palette().color(QPalette::Dark));
            p.fillRect(rule.adjusted(0, 1, 0, 0), palette().color(QPalette::Light));
        }
        for (const GroupPlacement& placed : m_layout.m_listGroups) {
            if (placed.m_rect.intersects(clip))
                PaintGroup(p, placed, clip);
        }
        if (hasFocus()) {
            if (const auto current = HitOf(m_keyCurrent)) {
                p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
                // A one-pixel outline drawn by drawRect extends one pixel past the given width and
                // height; taking 1 off each keeps it inside the line, where RepaintItem can erase
                // it.
                p.drawRect(current->m_rect.adjusted(0, 0, -1, -1));
            }
        }
    }
    // QFrame opens its own painter on this widget, and Qt allows only one active at a time.
    p.end();
    QFrame::paintEvent(event); // the frame
}

void CContactListCtrl::PaintGroup(QPainter& p, const GroupPlacement& placed, const QRect& clip)
{
    p.save();
    // Keeps a partly visible last row, or a long name, from running into the next group. The save
    // and restore around it stop this clip from affecting the groups that follow.
    p.setClipRect(placed.m_rect.intersected(clip));
    const ContactGroup& group = *placed.m_pGroup;
    const QRect header(placed.m_rect.x(), placed.m_rect.y(), placed.m_rect.width(), m_nRowHeight);
    if (header.intersects(clip)) {
        const IconId icon = group.m_bExpanded ? IconId::GroupExpanded : IconId::GroupCollapsed;
        DrawIcon(p, icon, QPoint(header.x() + kExpandIconX, header.y() + kExpandIconY));
        p.setFont(ListFont(ListFont::Bold));
        p.setPen(TextLookOf(TextColour::WindowText).text);
        p.drawText(header.adjusted(kIndicatorWidth, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, group.m_strName);
    }
    // Only the rows inside the clip: the k-th visible row sits at k row heights.
    const int firstVisible = std::max(0, (clip.top() - placed.m_rect.y()) / m_nRowHeight - 1);
    // With rows 18 high, a group at y 0 and a clip from 60 to 100, the first index is 60 / 18 - 1
    // = 2, the row from 54 to 71. The last is 100 / 18 = 5, one row more than needed, which the
    // clip cuts off. A group without rows gives -1, and the loop doesn't run.
    const int lastVisible = std::min<int>(
        int(placed.m_listRows.size()) - 1,
        (std::min(clip.bottom(), placed.m_rect.bottom()) - placed.m_rect.y()) / m_nRowHeight);
    for (int i = firstVisible; i <= lastVisible; ++i) {
        const RowPlacement& row = placed.m_listRows[i];
        PaintRow(p, *row.m_pEntry,
                 QRect(placed.m_rect.x(), placed.m_rect.y() + row.m_nY, placed.m_rect.width(),
                       m_nRowHeight));
    }
    p.restore();
}

void CContactListCtrl::PaintRow(QPainter& p, const ContactEntry& entry, const QRect& rect)
{
    // The cheap address comparison spares most rows the look-up. Comparing the entry as well keeps
    // the same contact in another group from lighting up.
    const bool isHover = m_keyHover.m_strEmail == entry.m_strEmail && EntryOf(m_keyHover) == &entry;
    const bool isDrop = m_keyDrop.m_strEmail == entry.m_strEmail && EntryOf(m_keyDrop) == &entry;
    const bool pressed = isHover && m_bPressed;
    p.setFont(ListFont(RowFont(entry)));
    // A drop target is coloured like a hovered row, but only the hovered row can look pressed.
    p.setPen(TextLookOf(RowTextColour(entry, isHover || isDrop, pressed)).text);
    const QRect name = NameRect(rect.width(), rect.height()).translated(rect.topLeft());
    // A contact without a nickname is shown by its address rather than as an empty line.
    const QString& text = entry.m_strNickname.isEmpty() ? entry.m_strEmail : entry.m_strNickname;
    p.drawText(name, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);

    // The unread, pending and attention icons share this corner, so the order of drawing decides
    // what is on top: attention over pending over unread.
    const QPoint corner = IndicatorRect(rect.height()).translated(rect.topLeft()).topLeft();
    switch (entry.Unread()) {
    case UnreadIndicator::Several:
        DrawIcon(p, IconId::IndicatorUnread, corner);
        DrawIcon(p, IconId::IndicatorUnread, corner + QPoint(kUnreadShiftX, kUnreadShiftY));
        break;
    case UnreadIndicator::One:
        DrawIcon(p, IconId::IndicatorUnread, corner);
        break;
    case UnreadIndicator::None:
        break;
    }
    if (entry.IsPending())
        DrawIcon(p, IconId::IndicatorPending, corner);
    if (entry.m_bFlashOn)
        DrawIcon(p, IconId::IndicatorAttention, corner);
    if (entry.IsTyping()) {
        const QRect typing = TypingRect(rect.width(), rect.height()).translated(rect.topLeft());
        // Clears the spot first, so that nothing already drawn there shows through the typing
        // icon.
        p.fillRect(typing, BackgroundColour());
        DrawIcon(p, IconId::IndicatorTyping, typing.topLeft());
    }
}

void CContactListCtrl::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    // A current item that can still be placed is kept, so leaving the pane and coming back doesn't
    // move the keyboard.
    if (!HitOf(m_keyCurrent)) {
        // Arriving by Tab, the keyboard lands on the first contact, ready for Return; a list
        // of headers only starts at its first header.
        const QList<ItemKey> items = KeyboardItems();
        const auto row = std::find_if(items.begin(), items.end(),
                                      [](const ItemKey& key) { return !key.m_strEmail.isEmpty(); });
        m_keyCurrent = row != items.end() ? *row : items.isEmpty() ? ItemKey() : items.first();
    }
    // The dotted rectangle is painted only with focus, so both gaining and losing it must repaint
    // this line.
    RepaintItem(m_keyCurrent);
    NotifyAccessibleCurrent();
}

void CContactListCtrl::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    RepaintItem(m_keyCurrent);
}

void CContactListCtrl::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The switch was given a copy of the colour in BuildControls, which a new palette wouldn't
    // reach; the list's text colours are read from the palette at each paint.
    if (event->type() == QEvent::PaletteChange)
        m_pSwitch->SetCaptionColour(palette().color(QPalette::Active, QPalette::WindowText));
}

void CContactListCtrl::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Laid out at once instead of queued, so the bar and the controls move together with the
    // pane's new size.
    Relayout();
}

// ---- scrolling ------------------------------------------------------------------------------

void CContactListCtrl::OnScrollAction(int action)
{
    const int max = m_pScrollBar->maximum();
    // Qt emits actionTriggered after moving the slider position but before changing the value, so
    // this is still the old position. Overwriting the slider position at the end replaces Qt's own
    // step, and the value then follows it.
    const int current = m_pScrollBar->value();
    std::optional<ScrollAction> step;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        step = ScrollAction::LineDown;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        step = ScrollAction::LineUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        step = ScrollAction::PageDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        step = ScrollAction::PageUp;
        break;
    case QAbstractSlider::SliderToMinimum:
        step = ScrollAction::Top;
        break;
    case QAbstractSlider::SliderToMaximum:
        step = ScrollAction::Bottom;
        break;
    default:
        return; // the thumb is followed through valueChanged
    }
    // The bar's page is the client height; a page step moves ten rows.
    m_pScrollBar->setSliderPosition(ScrollTarget(*step, current, m_nRowHeight, max));
}

void CContactListCtrl::OnScrollValue(int value)
{
    // Nothing has moved if the bar reports the position already in use, so the layout is spared.
    if (value == m_nScroll)
        return;
    // Stored before Relayout, which reads it as the requested position. The tip goes because the
    // lines move away from under the pointer.
    m_nScroll = value;
    HideTip();
    Relayout();
}

void CContactListCtrl::wheelEvent(QWheelEvent* event)
{
    if (!m_pScrollBar->isVisible()) {
        // An ignored wheel event is passed on to the parent, which may be able to scroll.
        event->ignore();
        return;
    }
    // One notch is 120 units and counts as three lines: 240 gives 6, and -120 gives -3, which
    // scrolls down.
    const int steps = event->angleDelta().y() / 120 * 3;
    if (steps == 0)
        return;
    // All the lines are covered by a single step with an enlarged line height: one notch with rows
    // 18 high asks for a line of 54.
    const int target =
        ScrollTarget(steps > 0 ? ScrollAction::LineUp : ScrollAction::LineDown, m_nScroll,
                     m_nRowHeight * std::abs(steps), m_pScrollBar->maximum());
    // m_nScroll isn't written here; the bar's valueChanged signal brings the new position to
    // OnScrollValue, which stores it and lays out.
    m_pScrollBar->setValue(target);
    event->accept();
}
