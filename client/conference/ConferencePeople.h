#pragma once

// The people of one conference window: members and invited people in the order they came,
// each with the colour chosen when the row was added. The conference window's people list
// draws this model; the icon state and the colour are data roles the view turns into
// pictures.

#include "conference/ChatMarkup.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

enum class MemberIcon
{
    Member,
    Typing,
    Administrator,
    AdministratorTyping,
    Invited,
};

struct ConferenceMember
{
    QString m_strEmail; // the key, compared exactly
    QString m_strNickname;
    ChatColour m_colour;
    bool m_bInviting = false;
    MemberIcon m_icon = MemberIcon::Member;

    // The nickname, followed by " (Inviting...)" while the person is only invited.
    QString Label() const;
};

namespace ConferenceColours {

inline constexpr int kPaletteSize = 14;
// Entry (index mod 14) of the members' palette.
ChatColour Palette(int index);
// The user's own colour: red.
ChatColour Own();
// The colour of a person added to a list of rowCount rows: red for the user, else the
// palette entry of the row count.
ChatColour ForNewRow(int rowCount, bool bOwnAddress);

} // namespace ConferenceColours

class CConferencePeople : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        EmailRole = Qt::UserRole + 1,
        IconRole,   // MemberIcon as int
        ColourRole, // ChatColour's red, green, blue as 0xRRGGBB
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int Count() const { return int(m_listMembers.size()); }
    const ConferenceMember& At(int row) const { return m_listMembers.at(row); }

    // Appends a row with the member icon; nothing when the address is listed already or the
    // list is full (PeerLimit::kConferencePeople).
    bool Add(const QString& email, const QString& nickname, ChatColour colour);
    bool Contains(const QString& email) const { return RowOf(email) >= 0; }
    int RowOf(const QString& email) const;
    // Empty when not listed.
    QString NicknameOf(const QString& email) const;
    // Black when not listed.
    ChatColour ColourOf(const QString& email) const;
    void SetInviting(const QString& email, bool bInviting);
    bool IsInviting(const QString& email) const;
    void SetIcon(const QString& email, MemberIcon icon);
    MemberIcon IconOf(const QString& email) const;
    // Whether a row was removed.
    bool Remove(const QString& email);

private:
    void Changed(int row);

    QList<ConferenceMember> m_listMembers;
};
