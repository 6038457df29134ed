// Export: asks for a file name and writes the selected objects to it.  With nothing selected the user clicks
// the objects to export until "Done", the page showing meanwhile; a cancel writes nothing (an export of
// nothing would write a file without objects).
#include "include/PickObjects.js"
if (PickObjectsOf(function (picker) { picker.allowTopLevelObjects(); }))
    qor.geometryDatabase.fileExport("");
