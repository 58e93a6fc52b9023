/*
 * Lists the people of a conference straight from its model and turns mouse, keyboard and drop
 * events into signals that carry an address and a nickname. It acts on nothing itself; the owner
 * of the list connects the signals. A delegate asks Picture for each row's icon in the member's
 * colour, and Picture keeps what it has made.
 */
#include "conference/widgets/ConferencePeopleList.h"

#include "contacts/commands/ContactCommands.h"
#include "ui/IconStore.h"

#include <QContextMenuEvent>
#include <QMimeData>
#include <QStyledItemDelegate>

namespace {

constexpr QSize kPictureSize(16, 16);

// Draws each row's state picture in its member's colour.
class PeopleDelegate : public QStyledItemDelegate
{
public:
    // The list becomes the delegate's parent and so frees it, since setItemDelegate takes no
    // ownership. A parent must be non-const, hence the cast.
    explicit PeopleDelegate(const CConferencePeopleList& list)
        : QStyledItemDelegate(const_cast<CConferencePeopleList*>(&list)), m_list(list)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The colour is packed with red on top: 0x3366CC gives 51, 102 and 204.
        const uint rgb = index.data(CConferencePeople::ColourRole).toUInt();
        const auto icon = MemberIcon(index.data(CConferencePeople::IconRole).toInt());
        option->icon = QIcon(m_list.Picture(
            icon, ChatColour::FromRgb(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff),
                                      int(rgb & 0xff))));
        option->decorationSize = kPictureSize;
        // The style draws the icon only with this flag, and the base class sets it only when the
        // model supplies a decoration.
        option->features |= QStyleOptionViewItem::HasDecoration;
    }

private:
    const CConferencePeopleList& m_list;
};

} // namespace

CConferencePeopleList::CConferencePeopleList(CConferencePeople& people, QWidget* parent)
    : QListView(parent), m_people(people)
{
    setModel(&m_people);
    setItemDelegate(new PeopleDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(kPictureSize);
    setUniformItemSizes(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DropOnly);
}

QPixmap CConferencePeopleList::Picture(MemberIcon icon, ChatColour colour) const
{
    // The icon sits above bit 32 and the colour in the low 24 bits, so no two pairs share a key:
    // icon value 1 with 255, 128, 0 gives 0x100FF8000.
    const quint64 key = (quint64(icon) << 32) | (quint64(colour.r) << 16) |
                        (quint64(colour.g) << 8) | colour.b;
    if (auto it = m_pictures.constFind(key); it != m_pictures.constEnd())
        return *it;
    const QColor to(colour.r, colour.g, colour.b);
    QPixmap picture;
    // The plain member picture passes red as the colour to replace, the administrator pictures
    // green. Typing and Invited ignore the member's colour, though they are still stored once per
    // colour.
    switch (icon) {
    case MemberIcon::Member:
        picture = CIconStore::Recoloured(IconId::Member, QColor(255, 0, 0), to, kPictureSize);
        break;
    case MemberIcon::Typing:
        picture = CIconStore::Pixmap(IconId::MemberTyping, kPictureSize);
        break;
    case MemberIcon::Administrator:
        picture =
            CIconStore::Recoloured(IconId::Administrator, QColor(0, 255, 0), to, kPictureSize);
        break;
    case MemberIcon::AdministratorTyping:
        picture = CIconStore::Recoloured(IconId::AdministratorTyping, QColor(0, 255, 0), to,
                                         kPictureSize);
        break;
    case MemberIcon::Invited:
        picture = CIconStore::Pixmap(IconId::MemberInvited, kPictureSize);
        break;
    }
    m_pictures.insert(key, picture);
    return picture;
}

QString CConferencePeopleList::SelectedEmail() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : rows.first().data(CConferencePeople::EmailRole).toString();
}

void CConferencePeopleList::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened from the keyboard has no useful pointer position, so it belongs to the current
    // row and appears at that row's centre.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid())
        return; // empty space: nothing
    // Selects the row before the signal goes out, because Punt and Ban in the window's menu read
    // SelectedEmail.
    setCurrentIndex(index);
    // The row indexes the people directly because they are the view's own model; a sorting proxy
    // between them would break this.
    const ConferenceMember& member = m_people.At(index.row());
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : viewport()->mapToGlobal(visualRect(index).center());
    emit menuRequested(member.m_strEmail, member.m_strNickname, member.m_bInviting, at);
}

void CConferencePeopleList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        const ConferenceMember& member = m_people.At(index.row());
        emit personActivated(member.m_strEmail, member.m_strNickname);
    }
}

void CConferencePeopleList::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the format is checked while dragging; the content is decoded at the drop.
    if (event->mimeData()->hasFormat(ContactCommands::ContactDragFormat()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CConferencePeopleList::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(ContactCommands::ContactDragFormat()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CConferencePeopleList::dropEvent(QDropEvent* event)
{
    const auto contact = ContactCommands::DecodeContactDrag(
        event->mimeData()->data(ContactCommands::ContactDragFormat()));
    // Data in the right format can still fail to decode; the drop is then refused and no signal is
    // sent.
    if (!contact) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit contactDropped(contact->first, contact->second);
}
