/*
 * Keeps a conference's people as a flat list model, with the address as key and the row as
 * position. Lookups and setters go through RowOf, a linear search, and fall back to a neutral
 * value or do nothing when the address is not listed. Changes are announced through the model's
 * insert, remove and data signals, which is how an attached view stays in step. Colours come from
 * a fixed palette that repeats, with red kept for the user.
 */
#include "conference/ConferencePeople.h"

#include "conference/ConferenceTexts.h"
#include "core/PeerLimits.h"

#include <array>

QString ConferenceMember::Label() const
{
    return m_bInviting ? m_strNickname + ConferenceText::InvitingSuffix() : m_strNickname;
}

namespace ConferenceColours {

namespace {
constexpr std::array<ChatColour, kPaletteSize> kPalette = {
    ChatColour::FromRgb(0, 128, 255),   ChatColour::FromRgb(0, 128, 128),
    ChatColour::FromRgb(0, 64, 128),    ChatColour::FromRgb(128, 0, 64),
    ChatColour::FromRgb(0, 128, 64),    ChatColour::FromRgb(0, 0, 255),
    ChatColour::FromRgb(128, 0, 128),   ChatColour::FromRgb(128, 0, 255),
    ChatColour::FromRgb(128, 64, 0),    ChatColour::FromRgb(0, 64, 0),
    ChatColour::FromRgb(0, 0, 128),     ChatColour::FromRgb(64, 0, 128),
    ChatColour::FromRgb(64, 128, 128),  ChatColour::FromRgb(255, 128, 64),
};
} // namespace

ChatColour Palette(int index)
{
    // The second modulo keeps negative indexes in range, since C++ gives -1 % 14 as -1: adding 14
    // makes 13, the last entry. Index 14 wraps to 0.
    return kPalette[std::size_t(((index % kPaletteSize) + kPaletteSize) % kPaletteSize)];
}

ChatColour Own()
{
    return ChatColour::FromRgb(255, 0, 0);
}

ChatColour ForNewRow(int rowCount, bool bOwnAddress)
{
    return bOwnAddress ? Own() : Palette(rowCount);
}

} // namespace ConferenceColours

int CConferencePeople::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this list, and rows have no children, so the answer there is
    // zero.
    return parent.isValid() ? 0 : Count();
}

QVariant CConferencePeople::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const ConferenceMember& m = m_listMembers.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m.Label();
    case EmailRole:
        return m.m_strEmail;
    case IconRole:
        return int(m.m_icon);
    case ColourRole:
        // Packs the colour into one number: red 255, green 128, blue 64 gives 0xFF8040.
        return (uint(m.m_colour.r) << 16) | (uint(m.m_colour.g) << 8) | m.m_colour.b;
    default:
        return {};
    }
}

int CConferencePeople::RowOf(const QString& email) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_listMembers.at(i).m_strEmail == email)
            return i;
    }
    return -1;
}

bool CConferencePeople::Add(const QString& email, const QString& nickname, ChatColour colour)
{
    // A window lists at most so many people; a server announcing more is not followed.
    if (Contains(email) || Count() >= PeerLimit::kConferencePeople)
        return false;
    // First and last are both the old count, because one row goes on the end: with three people
    // listed, the new one is row 3. Views must hear of this before the list grows.
    beginInsertRows({}, Count(), Count());
    m_listMembers.append({email, nickname, colour, false, MemberIcon::Member});
    endInsertRows();
    return true;
}

QString CConferencePeople::NicknameOf(const QString& email) const
{
    const int row = RowOf(email);
    return row < 0 ? QString() : m_listMembers.at(row).m_strNickname;
}

ChatColour CConferencePeople::ColourOf(const QString& email) const
{
    const int row = RowOf(email);
    return row < 0 ? ChatColour::FromRgb(0, 0, 0) : m_listMembers.at(row).m_colour;
}

void CConferencePeople::SetInviting(const QString& email, bool bInviting)
{
    const int row = RowOf(email);
    if (row < 0)
        return;
    m_listMembers[row].m_bInviting = bInviting;
    Changed(row);
}

bool CConferencePeople::IsInviting(const QString& email) const
{
    const int row = RowOf(email);
    return row >= 0 && m_listMembers.at(row).m_bInviting;
}

void CConferencePeople::SetIcon(const QString& email, MemberIcon icon)
{
    const int row = RowOf(email);
    // An unchanged icon returns early, so repeated settings of the same state cause no repaint.
    if (row < 0 || m_listMembers.at(row).m_icon == icon)
        return;
    m_listMembers[row].m_icon = icon;
    Changed(row);
}

MemberIcon CConferencePeople::IconOf(const QString& email) const
{
    const int row = RowOf(email);
    return row < 0 ? MemberIcon::Member : m_listMembers.at(row).m_icon;
}

bool CConferencePeople::Remove(const QString& email)
{
    const int row = RowOf(email);
    if (row < 0)
        return false;
    // The rows below move up by one, so a row number held from before the removal may now mean
    // another person; look it up again by address.
    beginRemoveRows({}, row, row);
    m_listMembers.removeAt(row);
    endRemoveRows();
    return true;
}

void CConferencePeople::Changed(int row)
{
    // No roles are named, which tells views that all of the row's data may have changed.
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}
