#pragma once

// What the custom elements ask of interface parts built after them:
// persistent command options with command-parameter events ("Persistent
// command options").  The provider installs its entries; until then an entry
// left null does nothing.

class WebKitControl;

struct ElementLinks
{
    // Restores a persistent control's stored value once its content is in place.
    void (*initializePersistentControl)(WebKitControl& element) = nullptr;
    // Sends the command parameters a control shown for the first time waits for.
    void (*controlFirstDisplayed)(WebKitControl& element) = nullptr;
};

ElementLinks& GetElementLinks();
