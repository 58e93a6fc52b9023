#pragma once

// The contact list pane of the main window. One widget draws every group header and row (only
// those in view), keeps the pointer state of the row under the pointer, takes each row's
// clicks, drags, drops and tooltips, and forwards the commands to CContactCommands. The
// placement, fonts, colours and tooltip position come from ContactListLayout.
//
// The model's signals drive the drawing: entriesChanged repaints that contact's rows only,
// groupChanged its header, layoutChanged marks the layout stale; it is computed once before
// the next paint or hit test. From the keyboard: the arrows walk headers and rows, Enter or
// Space sends a message or toggles a group, Left and Right collapse and expand, the menu key
// (or Shift+F10) opens the item's menu.

#include "contacts/commands/ContactCommands.h"
#include "contacts/ContactListLayout.h"
#include "contacts/widgets/ListTipWnd.h"
#include "ui/ReadableColour.h"

#include <QtWidgets/qtwidgetsglobal.h>

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

class CIconButton;
class CIconMenu;
class CIconTextButton;
class QAction;
class QMimeData;
class QScrollBar;

class CContactListCtrl : public QFrame
{
    Q_OBJECT

public:
    // The model and the commands are not owned; they outlive the pane.
    CContactListCtrl(CContactList* model, CContactCommands* commands, QWidget* parent = nullptr);
    ~CContactListCtrl() override;

    // None: the system window colour.
    void SetBackgroundColour(std::optional<QColor> colour);
    void SetListFont(const QString& family, int pointSize);

    CContactCommands& Commands() { return *m_pCommands; }
    int RowHeight() const { return m_nRowHeight; }
    const QFont& ListFont(ContactListLayout::ListFont font) const;
    QColor BackgroundColour() const;
    // The colour a text of the pane is drawn in (rows, group names, the sign-on prompt): the
    // system or fixed colour it stands for, kept readable on the background colour.
    TextLook TextLookOf(ContactListLayout::TextColour colour) const;
    // The current layout (computed now if stale).
    const ContactListLayout::Layout& CurrentLayout();
    int ScrollPosition() const { return m_nScroll; }
    QScrollBar* VerticalBar() const { return m_pScrollBar; }
    // Where an entry's row is, in pane coordinates; empty when not in view or not laid out.
    QRect RowRect(const ContactEntry* entry);
    QRect GroupHeaderRect(const ContactGroup* group);
    CIconMenu* RowMenuWidget(RowMenu menu) const { return m_arrRowMenus[std::size_t(menu)]; }
    CIconMenu* GroupMenuWidget() const { return m_pGroupMenu; }
    QAction* RowMenuAction(RowMenu menu, RowCommand command) const;
    QAction* GroupMenuAction(GroupCommand command) const;
    CListTipWnd* TipWindow() const { return m_pTip; }
    // The row the keyboard is on; none when it is on a header or nowhere.
    const ContactEntry* CurrentEntry() const { return EntryOf(m_keyCurrent); }
    bool IsTooltipTimerActive() const { return m_timerTooltip.isActive(); }
    QWidget* SwitchButton() const;
    QWidget* ConferenceButton() const;
    QWidget* FindButton() const;
    QWidget* AddButton() const;
    // How many full layouts ran (for the benchmark and tests of the repaint rules).
    int LayoutCount() const { return m_nLayoutCount; }

    QSize sizeHint() const override { return {220, 400}; }

    static constexpr int kTooltipDelayMs = 500;
    static constexpr int kCursorHeight = 32; // the pointer's height as the tooltip steps below it

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class CContactListAccessible;
    friend class CContactItemAccessible;

    // What lies under a point of the pane.
    struct Hit
    {
        const ContactGroup* m_pGroup = nullptr;
        const ContactEntry* m_pEntry = nullptr; // none: the group's header
        QRect m_rect;                           // the row's or header's rectangle
    };
    // A row or header that outlives layout changes: looked up again before use.
    struct ItemKey
    {
        QString m_strGroup;
        bool m_bOfflineGroup = false;
        QString m_strEmail; // empty for a header
        bool IsSet() const { return !m_strGroup.isEmpty() || m_bOfflineGroup; }
        bool operator==(const ItemKey&) const = default;
    };

    void BuildMenus();
    void BuildControls();
    void Relayout();
    void EnsureLayout();
    void ScheduleLayout();
    QRect ClientRect() const;
    std::optional<Hit> HitTest(const QPoint& pos);
    std::optional<Hit> HitOf(const ItemKey& key);
    // Headers and visible rows in order: what the arrow keys walk through.
    QList<ItemKey> KeyboardItems();
    void SetCurrent(const ItemKey& key);
    ItemKey KeyOf(const Hit& hit) const;
    const ContactGroup* GroupOf(const ItemKey& key) const;
    const ContactEntry* EntryOf(const ItemKey& key) const;
    void RepaintItem(const ItemKey& key);
    void RepaintEntries(const QString& email);
    void RepaintGroup(const ContactGroup* group);
    void SetHover(const ItemKey& key, bool pressed);
    void ClearPointerState();
    void OnTooltipTick();
    void RestartRowTooltip(const ItemKey& key);
    // Where the pointer is now, when it is over the pane itself and not over another window.
    std::optional<QPoint> PointerOverPane() const;
    void ShowTip(const QString& text);
    void HideTip();
    void OnScrollAction(int action);
    void OnScrollValue(int value);
    void ShowRowMenu(const ContactEntry& entry, const QPoint& global);
    void ShowGroupMenu(const ContactGroup& group, const QPoint& global);
    void StartDrag(const ContactEntry& entry);
    bool AcceptsDrag(const QMimeData* data) const;
    void UpdateControls();
    void UpdateOfferedButtons();
    QColor ResolveColour(ContactListLayout::TextColour colour) const;
    void PaintGroup(QPainter& p, const ContactListLayout::GroupPlacement& group, const QRect& clip);
    void PaintRow(QPainter& p, const ContactEntry& entry, const QRect& rect);
    // Tell assistive tools of the keyboard's item, a contact's changed lines, a new layout
    // (in ContactListAccessible.cpp).
    void NotifyAccessibleCurrent();
    void NotifyAccessibleEntries(const QString& email);
    void NotifyAccessibleLayout();

    CContactList* m_pModel = nullptr;
    CContactCommands* m_pCommands = nullptr;

    QString m_strFontFamily;
    int m_nFontSize = ContactListLayout::kDefaultFontSize;
    std::array<QFont, 6> m_arrFonts;
    int m_nRowHeight = 16;
    std::optional<QColor> m_crBackground;

    ContactListLayout::Layout m_layout;
    QHash<const ContactGroup*, int> m_hashGroupIndex; // into m_layout.m_listGroups
    bool m_bLayoutDirty = true;
    bool m_bLayoutQueued = false;
    int m_nScroll = 0;
    int m_nLayoutCount = 0;
    QScrollBar* m_pScrollBar = nullptr;

    // Pointer state: the row or header under the pointer and whether the left button went down
    // on it; the drop target under an accepted drag.
    ItemKey m_keyHover;
    bool m_bPressed = false;
    ItemKey m_keyDrop;
    ItemKey m_keyCurrent;    // the keyboard's item
    ItemKey m_keyDragSource; // the row whose own drag runs
    QPoint m_ptPress;
    bool m_bDragArmed = false; // pressed on a name: a move starts a drag, a release a message
    // The window a click's message opened: the second click of a double click lands on this
    // pane and the window manager hands the focus back here, so that click gives it back.
    QPointer<QWidget> m_pOpenedByClick;
    QPoint m_ptLastMove;
    QPoint m_ptTipTick; // where the pointer was at the last tooltip tick
    QTimer m_timerTooltip;
    CListTipWnd* m_pTip = nullptr;

    std::array<CIconMenu*, 4> m_arrRowMenus{};
    CIconMenu* m_pGroupMenu = nullptr;

    CIconTextButton* m_pSwitch = nullptr;
    CIconButton* m_pConference = nullptr;
    CIconButton* m_pFind = nullptr;
    CIconButton* m_pAdd = nullptr;
};
