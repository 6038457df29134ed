#pragma once

// The physical key state from the X server, read over an own connection so that it is independent of the
// toolkit's event processing. Kept apart because the X headers define macros that clash with the toolkit.

// False where the application does not run on an X display.
bool IsX11KeyStateAvailable();
bool IsX11EscapeKeyDown();
