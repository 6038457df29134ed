// PlanarSrf: planar surfaces bounded by the selected closed planar curves, curves inside others making
// holes; selected surfaces with open planar ends are capped into closed ones in their place.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowStandaloneCurves();
    picker.allowBReps();
});
if (objects) {
    var factory = qor.command.createFactory("planarsrf");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
