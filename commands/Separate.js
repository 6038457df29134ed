// Separate: splits the selected curves into their segments and polysurfaces into their faces; selected
// faces are cut out of their polysurfaces, the faces left over staying together.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowStandaloneCurves();
    picker.allowFaces();
    picker.allowBReps();
});
if (objects) {
    var factory = qor.command.createFactory("separate");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
