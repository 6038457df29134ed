#pragma once

// Turning open sheets of a kernel B-rep over, and taking back the orientation
// its faces had before a modelling operation.

class IwBrep;
class IwShell;

// Turns an open shell over (one whose first face use has its mate in the same
// shell): the mate becomes the shell's first face use. False for any other shell.
bool FlipOrientation(IwShell* shell);
// Turns every open shell of the B-rep over and drops the faces' reversed flags.
void FlipOrientation(IwBrep* brep);
// When the first face carrying a stored reversed flag lies in an open sheet and
// its orientation now differs from the stored one, the B-rep is turned over.
// Every stored reversed flag is dropped.
void RestoreOrientation(IwBrep* brep);
