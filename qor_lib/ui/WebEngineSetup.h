#pragma once

// The web engine's set-up at start, before any page exists: its settings, the
// qor scheme as a local scheme, the script-error display; and its clean-up at
// exit.  Installed as the application's start-up hooks when the library loads.
void InitWebKit();
void CleanupWebKit();
