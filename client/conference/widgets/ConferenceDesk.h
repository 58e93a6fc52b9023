#pragma once

// What the conference windows open in other areas of the client: the online contacts to
// invite, a message composer, a user's information, and "Add to Contact List". The client's
// composition implements it; tests record it.

#include <QtWidgets/qtwidgetsglobal.h>

#include "conference/Conference.h"

class QWidget;

class IConferenceDesk
{
public:
    virtual ~IConferenceDesk() = default;
    // The contacts online, each address once.
    virtual ConferencePersons OnlineContacts() = 0;
    virtual void OpenComposer(const QString& email, const QString& nickname) = 0;
    virtual void OpenUserInfo(const QString& email, const QString& nickname, QWidget* owner) = 0;
    // Asks for a group and adds the person to it.
    virtual void AddToContactList(const QString& email, const QString& nickname,
                                  QWidget* owner) = 0;
};
