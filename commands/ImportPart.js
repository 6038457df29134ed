// ImportPart: asks for a file, then lets the user place its objects as one part: the file's origin goes to
// the picked point, turned to the picked axes, once "Done" is pressed.  Cancelling, or "Done" before a
// point is picked, imports nothing.
qor.geometryDatabase.fileImport("", true);
