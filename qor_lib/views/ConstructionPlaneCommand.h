#pragma once

// Placing the global construction plane with the orientation picker: the user picks the origin, then turns
// the axes, and the command page says whether the plane applies to all views and turns the ortho views.
// Main thread only.

// Runs the command.  Started again while it runs, it only sends the page event "Reset", which puts the
// world plane back and ends the running command.
void SetCPlaneInteractive();
