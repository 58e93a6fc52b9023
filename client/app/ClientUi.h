#pragma once

// The client's screen as the core object sees it: one interface made of the areas' own. The
// widget layer implements it; tests record it. A new area adds its interface here.

class IConferenceUi;
class IContactCommandUi;
class IContactEditorUi;
class IFileTransferUi;
class IMessagingUi;
class IPrefsUi;
class ISessionUi;

class IClientUi
{
public:
    virtual ~IClientUi() = default;
    virtual ISessionUi& SessionUi() = 0;
    virtual IMessagingUi& MessagingUi() = 0;
    virtual IContactCommandUi& ContactCommandUi() = 0;
    virtual IPrefsUi& PrefsUi() = 0;
    virtual IContactEditorUi& ContactEditorUi() = 0;
    virtual IConferenceUi& ConferenceUi() = 0;
    virtual IFileTransferUi& FileTransferUi() = 0;
};
