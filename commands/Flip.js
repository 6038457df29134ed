// Flip: reverses the direction of the selected curves and the normals of the selected open surfaces.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowStandaloneCurves();
    picker.allowBReps();
});
if (objects) {
    var factory = qor.command.createFactory("flip");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
