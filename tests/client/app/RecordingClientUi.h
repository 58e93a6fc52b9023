/*
 * Gives the core object a complete IClientUi in which each getter returns one public member, so a
 * test scripts or reads an area on the very object the core calls.
 */
#pragma once

// The client's screen as the core object's tests see it: each area's part records.

#include "ConferenceWire.h"
#include "ContactFixtures.h"
#include "MessagingWire.h"
#include "ScriptedEditorUi.h"
#include "TransferFakes.h"

#include "app/ClientUi.h"

class RecordingClientUi : public IClientUi
{
public:
    ISessionUi& SessionUi() override { return m_session; }
    IMessagingUi& MessagingUi() override { return m_messaging; }
    IContactCommandUi& ContactCommandUi() override { return m_commands; }
    IContactEditorUi& ContactEditorUi() override { return m_editor; }
    IConferenceUi& ConferenceUi() override { return m_conferences; }
    IFileTransferUi& FileTransferUi() override { return m_transfers; }
    IPrefsUi& PrefsUi() override { return m_prefs; }

    // Held by value: the references handed out above are good only while this object lives.
    RecordingUi m_session;
    RecordingConferenceUi m_conferences;
    RecordingMessagingUi m_messaging;
    RecordingCommandUi m_commands;
    ScriptedEditorUi m_editor;
    RecordingTransferUi m_transfers;
    RecordingPrefsUi m_prefs;
};
