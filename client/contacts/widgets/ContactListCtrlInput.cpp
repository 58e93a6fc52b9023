/*
 * Turns mouse, key and drag events on the pane into calls on the model and the commands. Most
 * handlers take one path: HitTest finds what is under the point, KeyOf makes an ItemKey of it, and
 * that key is what is kept between events, since an entry pointer may not outlive a change of the
 * list. Hover, keyboard item, drop target and drag source are such keys, and a change repaints the
 * old and the new item. A left press on a name arms two outcomes: enough movement starts a drag, a
 * release on the same row sends a message.
 */
#include "contacts/widgets/ContactListCtrl.h"

#include "ui/IconMenu.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>

// What the pane does with the pointer, the keyboard, its menus and drags; drawing and layout
// are in ContactListCtrl.cpp.

Q_LOGGING_CATEGORY(lcContactView, "qv.contacts.view", QtWarningMsg)

using namespace ContactListLayout;

namespace {

// Keeps the order of the URLs and leaves out those that are not local files: two files and a web
// link give two paths. dropEvent takes an empty result to mean that this is not a file drop.
QStringList LocalFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

// ---- pointer --------------------------------------------------------------------------------

void CContactListCtrl::SetHover(const ItemKey& key, bool pressed)
{
    // A press on the row already hovered changes only the flag, and that still has to be redrawn;
    // with both the same there is nothing to do.
    if (key == m_keyHover && pressed == m_bPressed)
        return;
    const ItemKey old = m_keyHover;
    m_keyHover = key;
    m_bPressed = pressed;
    RepaintItem(old);
    RepaintItem(key);
}

// Ends hover, press, armed drag and tooltip together, for when the pointer has left the items or
// the pane is hidden. The keyboard's item and the drop target are left as they are.
void CContactListCtrl::ClearPointerState()
{
    const ItemKey old = m_keyHover;
    m_keyHover = {};
    m_bPressed = false;
    m_bDragArmed = false;
    HideTip();
    m_timerTooltip.stop();
    // With a stale layout the placements may no longer match the model, so the repaint of the
    // single row is left out.
    if (old.IsSet() && !m_bLayoutDirty)
        RepaintItem(old);
}

// The order matters: the drag is tried first, while m_keyHover still names the pressed row, then
// hover is updated, then the tooltip wait starts again.
void CContactListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_ptLastMove = pos;
    // The distance is the sum of both axes: with a start distance of 10, a move of 4 across and 7
    // down gives 11 and starts the drag.
    if (m_bDragArmed && (event->buttons() & Qt::LeftButton) &&
        (pos - m_ptPress).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed before StartDrag, which does not return until the drag is over. If the entry
        // has gone meanwhile, the move goes on as plain hovering.
        m_bDragArmed = false;
        if (const ContactEntry* entry = EntryOf(m_keyHover)) {
            StartDrag(*entry);
            return;
        }
    }
    const auto hit = HitTest(pos);
    if (!hit) {
        if (m_keyHover.IsSet())
            ClearPointerState();
        return;
    }
    setCursor(Qt::ArrowCursor);
    const ItemKey key = KeyOf(*hit);
    if (!(key == m_keyHover)) {
        HideTip();
        // Sliding onto another item before the drag distance is reached gives up both the drag and
        // the message, because the release sends one only while armed.
        m_bDragArmed = false;
        SetHover(key, bool(event->buttons() & Qt::LeftButton));
    }
    // The tooltip comes once the pointer has rested for a tick.
    bool tipAllowed = false;
    // A row may show a tooltip if it is shown itself or offline contacts are. A header may if it
    // is not the offline group's and the pointer is right of the expand button.
    if (hit->m_pEntry)
        tipAllowed = hit->m_pEntry->m_bShown || m_pModel->IsShowOffline();
    else
        tipAllowed =
            !hit->m_pGroup->m_bOfflineGroup && pos.x() - hit->m_rect.x() >= kIndicatorWidth;
    if (tipAllowed) {
        // Starting a running timer begins its wait anew, so while the pointer keeps moving no tick
        // comes. The point is kept for the tick to compare with.
        m_ptTipTick = pos;
        m_timerTooltip.start();
    } else {
        HideTip();
        m_timerTooltip.stop();
    }
}

// widgetAt gives the topmost widget at that place, so a menu, another window or a child widget
// lying over the pane counts as not being over it.
std::optional<QPoint> CContactListCtrl::PointerOverPane() const
{
    const QPoint global = QCursor::pos();
    if (QApplication::widgetAt(global) != this)
        return std::nullopt;
    return mapFromGlobal(global);
}

// A tick that shows the tooltip leaves the timer running, so later ticks go on checking the
// pointer.
void CContactListCtrl::OnTooltipTick()
{
    // The pane sees no leave while a menu or another window has the pointer: each tick looks
    // where the pointer really is, so a tooltip never stays behind.
    const std::optional<QPoint> now = PointerOverPane();
    if (!now) {
        ClearPointerState();
        return;
    }
    const QPoint pos = *now;
    m_ptLastMove = pos;
    const auto hit = HitTest(pos);
    // Compares with the point of the last move or tick, so it has to run before m_ptTipTick is
    // overwritten on the next line.
    const bool atRest = PointerAtRest(m_ptTipTick, pos);
    m_ptTipTick = pos;
    // The item under a still pointer can differ from the hovered one, for example after the list
    // scrolled. The wait then ends here, and a later mouse move starts it again.
    if (!hit || !(KeyOf(*hit) == m_keyHover) || !atRest) {
        m_timerTooltip.stop();
        return;
    }
    if (hit->m_pEntry) {
        // Asked again although mouseMoveEvent checked already: the contact or the offline setting
        // may have changed during the wait.
        if (!RowTooltipAllowed(*hit->m_pGroup, *hit->m_pEntry, m_pModel->IsShowOffline())) {
            m_timerTooltip.stop();
            return;
        }
        ShowTip(hit->m_pEntry->m_strEmail);
    } else if (!hit->m_pGroup->m_bOfflineGroup) {
        ShowTip(GroupTooltip(m_pModel->CountGroup(hit->m_pGroup)));
    } else {
        m_timerTooltip.stop();
    }
}

// The place comes from m_ptLastMove, so a caller has to update that point first, as OnTooltipTick
// does.
void CContactListCtrl::ShowTip(const QString& text)
{
    m_pTip->ShowAt(text, mapToGlobal(m_ptLastMove), kCursorHeight);
}

void CContactListCtrl::HideTip()
{
    m_pTip->hide();
}

void CContactListCtrl::hideEvent(QHideEvent* event)
{
    // The tooltip is a window of its own: hiding the pane's window would leave it behind.
    QFrame::hideEvent(event);
    ClearPointerState();
}

void CContactListCtrl::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    ClearPointerState();
}

void CContactListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_ptLastMove = pos;
    m_pCommands->SetCtrlDown(event->modifiers() & Qt::ControlModifier);
    // In state 0 a left click anywhere on the pane asks for the sign-on and other buttons do
    // nothing. The state is changed before the question, so a further click while it is open does
    // not find state 0 and ask twice.
    if (m_pModel->GetState() == 0) {
        if (event->button() == Qt::LeftButton) {
            m_pModel->SetState(1);
            m_pCommands->AskSignOn();
        }
        return;
    }
    const auto hit = HitTest(pos);
    if (!hit)
        return;
    const ItemKey key = KeyOf(*hit);
    const int x = pos.x() - hit->m_rect.x();
    // Moves the keyboard's item without SetCurrent, which could scroll the list and pull the item
    // away from under the pointer.
    if (!(key == m_keyCurrent)) {
        RepaintItem(std::exchange(m_keyCurrent, key));
        RepaintItem(key);
        NotifyAccessibleCurrent();
    }
    m_timerTooltip.stop();
    HideTip();
    if (!hit->m_pEntry) {
        const ContactGroup& group = *hit->m_pGroup;
        // A group toggles on the press, not on the release. The handler returns straight after, as
        // the toggle can make the hit's rectangle outdated.
        if (event->button() == Qt::LeftButton && HitExpandButton(x)) {
            m_pModel->SetGroupExpanded(&group, !group.m_bExpanded);
        } else if (event->button() == Qt::RightButton && !group.m_bOfflineGroup &&
                   !HitExpandButton(x)) {
            ShowGroupMenu(group, event->globalPosition().toPoint());
        }
        return;
    }
    const ContactEntry& entry = *hit->m_pEntry;
    const RowArea area = HitRow(x, hit->m_rect.width(), entry.IsTyping());
    if (event->button() == Qt::LeftButton) {
        SetHover(key, true);
        m_ptPress = pos;
        // Only the name area arms a drag or message; a press on the indicator leaves this false,
        // and the release then opens the held messages.
        m_bDragArmed = area == RowArea::Name;
    } else if (event->button() == Qt::RightButton) {
        // Drawn pressed for as long as the menu is open, since ShowRowMenu returns only when it
        // closes.
        SetHover(key, true);
        if (area == RowArea::Name)
            ShowRowMenu(entry, event->globalPosition().toPoint());
        m_bPressed = false;
        RepaintItem(key);
        RestartRowTooltip(key);
    }
}

// The key may be a reference to m_keyHover itself, as from mouseReleaseEvent. ClearPointerState
// empties it then, so it must not be read after that call.
void CContactListCtrl::RestartRowTooltip(const ItemKey& key)
{
    // After a menu the tooltip may come again, if the row is still there to show one and the
    // pointer is still on it; the pointer usually went to the menu and elsewhere.
    const std::optional<QPoint> now = PointerOverPane();
    std::optional<Hit> hit;
    if (now)
        hit = HitTest(*now);
    if (!hit || !(KeyOf(*hit) == key)) {
        ClearPointerState();
        return;
    }
    const ContactEntry* entry = EntryOf(key);
    // A header's key has no entry, so after a right click on a header the tooltip waits for the
    // next mouse move.
    if (entry && entry->m_pGroup->m_bExpanded && entry->m_bShown) {
        m_ptLastMove = *now;
        m_ptTipTick = m_ptLastMove;
        m_timerTooltip.start();
    }
}

void CContactListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        m_timerTooltip.stop();
        m_bPressed = false;
        RepaintItem(m_keyHover);
        RestartRowTooltip(m_keyHover);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    m_pCommands->SetCtrlDown(event->modifiers() & Qt::ControlModifier);
    // Both flags are read before they are reset, and reset before the checks below can return, so
    // no press lingers after a release outside the row.
    const bool wasPressed = m_bPressed;
    const bool armed = std::exchange(m_bDragArmed, false);
    m_bPressed = false;
    RepaintItem(m_keyHover);
    const auto hit = HitTest(pos);
    // A click counts only if the press was on a row and the release is on the hovered one;
    // anything else has no effect.
    if (!hit || !hit->m_pEntry || !wasPressed || !(KeyOf(*hit) == m_keyHover))
        return;
    const ContactRef row = ContactRef::Of(*hit->m_pEntry);
    const RowArea area =
        HitRow(pos.x() - hit->m_rect.x(), hit->m_rect.width(), hit->m_pEntry->IsTyping());
    if (area == RowArea::Name && armed) {
        // The window is found by comparing the visible top-level windows before and after
        // StartMessage. One that was already open is not picked up, nor is one that appears only
        // after the call returns; if several are new, the last in the list is taken.
        QWidgetList shownBefore;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                shownBefore << w;
        }
        m_pCommands->StartMessage(row, QString());
        m_pOpenedByClick = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w != window() && !shownBefore.contains(w))
                m_pOpenedByClick = w;
        }
    } else if (area == RowArea::Indicator)
        m_pCommands->OpenHeldMessages(row);
}

void CContactListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const auto hit = HitTest(pos);
    // Qt's default handler passes the event on to mousePressEvent, so a quick second right click
    // works like a first one.
    if (event->button() != Qt::LeftButton || !hit) {
        QFrame::mouseDoubleClickEvent(event);
        return;
    }
    if (!hit->m_pEntry) {
        // A double click on the name toggles; on the expand button the second press does.
        const ContactGroup& group = *hit->m_pGroup;
        // On the expand button the first press has already toggled, so this toggles back: an open
        // group closes on the first press and opens again on the second.
        m_pModel->SetGroupExpanded(&group, !group.m_bExpanded);
        return;
    }
    // The first click of a double click already started the message; a second composer for
    // the same contact is never what the user meant. This click took the focus from the window
    // the first one opened: the user is about to type there.
    if (QPointer<QWidget> opened = std::exchange(m_pOpenedByClick, nullptr)) {
        // Waits until this event has been handled, so that the activation comes after the pane has
        // taken the focus. The window is also the timer's context, so the call is dropped if it is
        // destroyed first.
        QTimer::singleShot(0, opened, [opened] {
            if (opened && opened->isVisible()) {
                opened->raise();
                opened->activateWindow();
            }
        });
    }
}

// Finds a key's item again in the present model and layout. A row that is scrolled out of view or
// collapsed gives nothing, while a header is returned even without a rectangle, so the keyboard
// can still toggle its group.
std::optional<CContactListCtrl::Hit> CContactListCtrl::HitOf(const ItemKey& key)
{
    const ContactGroup* group = GroupOf(key);
    if (!group)
        return std::nullopt;
    Hit hit;
    hit.m_pGroup = group;
    hit.m_pEntry = EntryOf(key);
    hit.m_rect = hit.m_pEntry ? RowRect(hit.m_pEntry) : GroupHeaderRect(group);
    if (hit.m_rect.isEmpty() && hit.m_pEntry) // a row out of view or collapsed
        return std::nullopt;
    return hit;
}

// A group A with two placed rows followed by an empty group B gives A, A's first row, A's second
// row, B. Keys are returned, not pointers, so that m_keyCurrent can be looked up in the list.
QList<CContactListCtrl::ItemKey> CContactListCtrl::KeyboardItems()
{
    EnsureLayout();
    QList<ItemKey> items;
    for (const GroupPlacement& placed : m_layout.m_listGroups) {
        Hit header;
        header.m_pGroup = placed.m_pGroup;
        items.append(KeyOf(header));
        for (const RowPlacement& row : placed.m_listRows) {
            Hit line = header;
            line.m_pEntry = row.m_pEntry;
            items.append(KeyOf(line));
        }
    }
    return items;
}

// Works on m_layout as it stands; keyPressEvent has brought it up to date through KeyboardItems by
// then.
void CContactListCtrl::SetCurrent(const ItemKey& key)
{
    const ItemKey old = std::exchange(m_keyCurrent, key);
    RepaintItem(old);
    // Bring the item into the list area above the band.
    const auto it = m_hashGroupIndex.constFind(GroupOf(key));
    if (it != m_hashGroupIndex.constEnd()) {
        const GroupPlacement& placed = m_layout.m_listGroups[*it];
        int offset = 0;
        if (const ContactEntry* entry = EntryOf(key)) {
            for (const RowPlacement& row : placed.m_listRows) {
                if (row.m_pEntry == entry)
                    offset = row.m_nY;
            }
        }
        // The top is relative to the visible area, so negative means above it. With scroll 40, row
        // height 16 and the band at 300, a top of -10 scrolls to 30 and a top of 290 ends at 306
        // and scrolls to 46. An item wholly in view moves nothing.
        const int top = placed.m_rect.y() + offset - contentsRect().top();
        const int bandTop = contentsRect().height() - kBottomBand;
        int target = m_nScroll;
        if (top < 0)
            target = m_nScroll + top;
        else if (top + m_nRowHeight > bandTop)
            target = m_nScroll + top + m_nRowHeight - bandTop;
        if (target != m_nScroll && m_pScrollBar->isVisible())
            m_pScrollBar->setValue(std::clamp(target, 0, m_pScrollBar->maximum()));
    }
    RepaintItem(key);
    NotifyAccessibleCurrent();
}

void CContactListCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control) {
        m_pCommands->SetCtrlDown(true);
        QFrame::keyPressEvent(event);
        return;
    }
    if (m_pModel->GetState() == 0) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Space) {
            m_pModel->SetState(1);
            m_pCommands->AskSignOn();
            return;
        }
        QFrame::keyPressEvent(event);
        return;
    }
    const QList<ItemKey> items = KeyboardItems();
    if (items.isEmpty()) {
        QFrame::keyPressEvent(event);
        return;
    }
    // The index is -1 when no listed item is current; Down then gives 0 and Up is raised from -2
    // to 0, so both land on the first item. At the last item Down stays there.
    qsizetype index = items.indexOf(m_keyCurrent);
    const auto hit = HitOf(m_keyCurrent);
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Down:
        SetCurrent(items[std::min(index + 1, items.size() - 1)]);
        return;
    case Qt::Key_Up:
        SetCurrent(items[std::max<qsizetype>(index - 1, 0)]);
        return;
    case Qt::Key_Home:
        SetCurrent(items.first());
        return;
    case Qt::Key_End:
        SetCurrent(items.last());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (hit && hit->m_pEntry) {
            m_pCommands->SetCtrlDown(event->modifiers() & Qt::ControlModifier);
            m_pCommands->StartMessage(ContactRef::Of(*hit->m_pEntry), QString());
        } else if (hit) {
            m_pModel->SetGroupExpanded(hit->m_pGroup, !hit->m_pGroup->m_bExpanded);
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left and Right set the state instead of toggling it, so repeating the key changes
        // nothing more. On a row, Left goes to the header and Right has no effect.
        if (hit && !hit->m_pEntry) {
            m_pModel->SetGroupExpanded(hit->m_pGroup, event->key() == Qt::Key_Right);
        } else if (hit && event->key() == Qt::Key_Left) {
            // A key without an email stands for the header, so clearing it in a copy leads from
            // the row to its own group.
            ItemKey header = m_keyCurrent;
            header.m_strEmail.clear();
            SetCurrent(header);
        }
        return;
    default:
        break;
    }
    // Opens below the item, in line with the names. On the offline group's header no menu opens,
    // but the key is still used up.
    if (menuKey && hit) {
        const QPoint at = mapToGlobal(hit->m_rect.bottomLeft() + QPoint(kNameLeft, 0));
        if (hit->m_pEntry)
            ShowRowMenu(*hit->m_pEntry, at);
        else if (!hit->m_pGroup->m_bOfflineGroup)
            ShowGroupMenu(*hit->m_pGroup, at);
        return;
    }
    QFrame::keyPressEvent(event);
}

void CContactListCtrl::keyReleaseEvent(QKeyEvent* event)
{
    // A release that goes to another window is missed here; clicks and Enter set the flag again
    // from their own modifiers.
    if (event->key() == Qt::Key_Control)
        m_pCommands->SetCtrlDown(false);
    QFrame::keyReleaseEvent(event);
}

// ---- menus ----------------------------------------------------------------------------------

void CContactListCtrl::ShowRowMenu(const ContactEntry& entry, const QPoint& global)
{
    const RowMenu which = m_pCommands->MenuFor(entry);
    const ContactRef row = ContactRef::Of(entry); // the entry may go while the menu is open
    CIconMenu* menu = RowMenuWidget(which);
    // The menu is shared by the rows it fits, so its items are enabled afresh before each showing.
    // Each action carries its command number as data, which also selects the command to run below.
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            action->setEnabled(
                m_pCommands->IsRowItemEnabled(which, RowCommand(action->data().toInt())));
    }
    // The menu runs its own event loop, in which the pane can be destroyed; no member may be
    // touched before this check. Closing the menu without a choice gives null.
    const QPointer<CContactListCtrl> alive(this);
    QAction* chosen = menu->exec(global);
    if (alive && chosen)
        m_pCommands->RunRowCommand(row, RowCommand(chosen->data().toInt()));
}

void CContactListCtrl::ShowGroupMenu(const ContactGroup& group, const QPoint& global)
{
    // Copied because the group may go while the menu is open; the command is run by name.
    const QString name = group.m_strName;
    for (QAction* action : m_pGroupMenu->actions()) {
        if (!action->isSeparator())
            action->setEnabled(
                m_pCommands->IsGroupItemEnabled(GroupCommand(action->data().toInt())));
    }
    const QPointer<CContactListCtrl> alive(this);
    QAction* chosen = m_pGroupMenu->exec(global);
    if (alive && chosen)
        m_pCommands->RunGroupCommand(name, GroupCommand(chosen->data().toInt()));
}

// ---- drag and drop --------------------------------------------------------------------------

void CContactListCtrl::StartDrag(const ContactEntry& entry)
{
    const ContactRef row = ContactRef::Of(entry);
    auto* data = new QMimeData; // owned by the drag
    data->setData(ContactCommands::ContactDragFormat(),
                  ContactCommands::EncodeContactDrag(row.m_strEmail, row.m_strNickname));
    auto* drag = new QDrag(this); // deleted by Qt once the drag ends
    drag->setMimeData(data);
    // Set before exec, because the pane gets its own drag's events while exec runs; dragMoveEvent
    // and dropEvent use it to refuse the row that is being dragged.
    m_keyDragSource = m_keyHover;
    const QPointer<CContactListCtrl> alive(this);
    const Qt::DropAction done = drag->exec(Qt::CopyAction);
    if (!alive)
        return;
    m_keyDragSource = {};
    // The drag takes the button release, so mouseReleaseEvent does not clear the pressed look.
    m_bPressed = false;
    RepaintItem(m_keyHover);
    qCDebug(lcContactView) << "contact drag ended with" << done;
}

bool CContactListCtrl::AcceptsDrag(const QMimeData* data) const
{
    return data->hasText() || !LocalFiles(data).isEmpty();
}

void CContactListCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    // Decides by the data alone, for the whole pane; whether the place is right is decided on each
    // move.
    if (AcceptsDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CContactListCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    const auto hit = HitTest(event->position().toPoint());
    ItemKey key;
    // Headers and empty space leave the key unset, which clears the highlight and refuses the drop
    // there.
    if (hit && hit->m_pEntry && AcceptsDrag(event->mimeData()))
        key = KeyOf(*hit);
    if (key.IsSet() && key == m_keyDragSource)
        key = {};
    if (!(key == m_keyDrop)) {
        const ItemKey old = std::exchange(m_keyDrop, key);
        RepaintItem(old);
        RepaintItem(key);
    }
    if (key.IsSet()) {
        event->setDropAction(Qt::CopyAction);
        // The rectangle tells Qt that the answer holds for the whole row, so it may leave out
        // further moves inside it.
        event->accept(hit->m_rect);
    } else {
        event->ignore();
    }
}

void CContactListCtrl::dragLeaveEvent(QDragLeaveEvent* event)
{
    QFrame::dragLeaveEvent(event);
    RepaintItem(std::exchange(m_keyDrop, {}));
}

void CContactListCtrl::dropEvent(QDropEvent* event)
{
    // Done before any return, since no leave event follows a drop and the highlight would stay.
    RepaintItem(std::exchange(m_keyDrop, {}));
    const auto hit = HitTest(event->position().toPoint());
    if (!hit || !hit->m_pEntry || KeyOf(*hit) == m_keyDragSource) {
        event->ignore();
        return;
    }
    const ContactEntry& entry = *hit->m_pEntry;
    const ContactRef row = ContactRef::Of(entry);
    const QMimeData* data = event->mimeData();
    const QStringList files = LocalFiles(data);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Files go before text: a file drag often offers its paths as text too, and those must not end
    // up in a message. For that reason each way out of this block returns.
    if (!files.isEmpty()) {
        switch (FileDropAction(entry, m_pCommands->UserEmail())) {
        case FileDrop::Ignore:
            return;
        case FileDrop::SelfError:
            m_pCommands->ShowMessage(SelfFileDropMessage());
            return;
        case FileDrop::Offer:
            m_pCommands->OfferFiles(row, files);
            return;
        }
        return;
    }
    if (data->hasText()) {
        // Without a value the text does not suit this contact, and no message is started.
        if (const auto start = DroppedTextMessage(entry, data->text()))
            m_pCommands->StartMessage(row, *start);
    }
}
