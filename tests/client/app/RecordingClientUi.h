#pragma once

// The client's screen as the core object's tests see it: each area's part records.

#include "ContactFixtures.h"
#include "MessagingWire.h"

#include "app/ClientUi.h"

class RecordingClientUi : public IClientUi
{
public:
    ISessionUi& SessionUi() override { return m_session; }
    IMessagingUi& MessagingUi() override { return m_messaging; }
    IContactCommandUi& ContactCommandUi() override { return m_commands; }

    RecordingUi m_session;
    RecordingMessagingUi m_messaging;
    RecordingCommandUi m_commands;
};
