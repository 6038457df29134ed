// PastePart: pastes the clipboard as Paste does, then lets the user place it: the origin it was copied
// from goes to the picked point, turned to the picked axes.  Cancelling, or "Done" before a point is
// picked, pastes nothing.
qor.geometryDatabase.pasteFromClipboard(true);
