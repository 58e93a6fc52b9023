/*
 * Turns the state of contacts and groups into words, keeping no state of its own. A row's
 * description starts with exactly one presence word and then adds a part for each mark that is
 * set, in a fixed order.
 */
#include "contacts/ContactAccessText.h"

#include "contacts/ContactList.h"
#include "contacts/ContactListLayout.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString Tr(const char* text)
{
    // The texts are looked up in the CContactListCtrl context, so their translations must stand
    // there; a text without one comes back unchanged.
    return QCoreApplication::translate("CContactListCtrl", text);
}

} // namespace

namespace ContactAccessText {

QString RowName(const ContactEntry& entry)
{
    return entry.m_strNickname.isEmpty() ? entry.m_strEmail : entry.m_strNickname;
}

QString RowDescription(const ContactEntry& entry)
{
    QStringList parts;
    // Rows of the Offline Users group are shown there because they are offline; a row of a
    // normal group is shown offline only while offline contacts are shown.
    const bool online = entry.m_bShown && !(entry.m_pGroup && entry.m_pGroup->m_bOfflineGroup);
    if (!online)
        parts << Tr("Offline");
    else if (entry.m_bAway && !entry.m_strAwayMessage.isEmpty())
        parts << Tr("Away: %1").arg(entry.m_strAwayMessage);
    else if (entry.m_bAway)
        parts << Tr("Away");
    else
        parts << Tr("Online");
    // The marks from here on do not depend on presence or on each other. An away contact with the
    // message "at lunch", blocked and with two unread messages, gives "Away: at lunch, Blocked, 2
    // messages not yet read".
    if (entry.m_bBlocked)
        parts << Tr("Blocked");
    if (entry.IsTyping())
        parts << Tr("Typing");
    if (entry.m_bHeldMessages)
        parts << Tr("Messages waiting");
    if (entry.IsPending())
        parts << Tr("Message not yet delivered");
    if (entry.m_listUnread.size() == 1)
        parts << Tr("Message not yet read");
    else if (entry.m_listUnread.size() > 1)
        parts << Tr("%1 messages not yet read").arg(entry.m_listUnread.size());
    return parts.join(QLatin1String(", "));
}

QString GroupName(const ContactGroup& group)
{
    return group.m_strName;
}

QString GroupDescription(const ContactGroup& group, const GroupCount& counts)
{
    if (group.m_bOfflineGroup)
        return QString();
    return ContactListLayout::GroupTooltip(counts);
}

} // namespace ContactAccessText
