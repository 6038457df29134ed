// Paste: adds what the clipboard holds to the document, selected: objects copied here, a 3DM archive from
// another program, or an Illustrator or PDF drawing, whichever is richest.
qor.geometryDatabase.pasteFromClipboard();
