#pragma once

// What the contact list says to assistive tools, free of widgets: a row's name is the text it
// shows; its description tells what the picture tells by font, colour and icons (presence,
// blocked, typing, the waiting-message mark, messages not yet delivered or read). A group's
// description is its header's tooltip.

#include <QString>

struct ContactEntry;
struct ContactGroup;
struct GroupCount;

namespace ContactAccessText {

// The nickname, or the address when there is none.
QString RowName(const ContactEntry& entry);
// For example "Away: at lunch, Blocked, Messages waiting".
QString RowDescription(const ContactEntry& entry);
QString GroupName(const ContactGroup& group);
// "Online: 2 / Offline: 3"; nothing for the Offline Users group, which has no counts.
QString GroupDescription(const ContactGroup& group, const GroupCount& counts);

} // namespace ContactAccessText
