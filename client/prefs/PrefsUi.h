#pragma once

// What the preferences need from the screen. The widget layer implements it; tests record it.

#include "prefs/PrefsRules.h"
#include "prefs/PrefsValues.h"

class CPrefsController;

class IPrefsUi
{
public:
    virtual ~IPrefsUi() = default;

    // Runs the "Preferences" sheet modally over the main window. Its pages load from and save
    // to prefs; the result is the packets the confirmed pages built, in page order (empty on
    // Cancel).
    virtual PrefPackets RunPrefSheet(CPrefsController& prefs) = 0;
    // The main window's font and on-top state as they are now.
    virtual MainWindowLook CurrentMainWindowLook() const = 0;
    // The proxy the advertising banner fetches through (an empty host: none).
    virtual void SetAdvertisingProxy(const PrefsRules::AdvertisingProxy& proxy) = 0;
};
