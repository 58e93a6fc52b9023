#pragma once

// The client's screen as the core object sees it: one interface made of the areas' own. The
// widget layer implements it; tests record it. File transfers and the preferences sheet add
// their interface here when they come.

class IConferenceUi;
class IContactCommandUi;
class IContactEditorUi;
class IMessagingUi;
class ISessionUi;

class IClientUi
{
public:
    virtual ~IClientUi() = default;
    virtual ISessionUi& SessionUi() = 0;
    virtual IMessagingUi& MessagingUi() = 0;
    virtual IContactCommandUi& ContactCommandUi() = 0;
    virtual IContactEditorUi& ContactEditorUi() = 0;
    virtual IConferenceUi& ConferenceUi() = 0;
};
