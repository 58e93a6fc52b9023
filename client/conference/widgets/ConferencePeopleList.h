#pragma once

// The conference window's people list: one column of rows in the order added, each with a
// 16 x 16 picture of its state (member, typing, administrator, administrator typing,
// invited) in the member's colour, and its label. A contact dropped on it is offered for an
// invitation; a right click selects the row and asks for its menu.

#include <QtWidgets/qtwidgetsglobal.h>

#include "conference/ConferencePeople.h"

#include <QHash>
#include <QListView>
#include <QPixmap>

class CConferencePeopleList : public QListView
{
    Q_OBJECT

public:
    explicit CConferencePeopleList(CConferencePeople& people, QWidget* parent = nullptr);

    // The first selected row's address, or empty.
    QString SelectedEmail() const;
    // The picture of a state in a colour, made once per state and colour.
    QPixmap Picture(MemberIcon icon, ChatColour colour) const;

Q_SIGNALS:
    void menuRequested(const QString& email, const QString& nickname, bool bInvited,
                       const QPoint& globalPos);
    void personActivated(const QString& email, const QString& nickname);
    void contactDropped(const QString& email, const QString& nickname);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CConferencePeople& m_people;
    mutable QHash<quint64, QPixmap> m_pictures;
};
