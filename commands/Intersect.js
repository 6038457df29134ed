// Intersect: points where the selected curves meet anything, curves where the selected surfaces and solids
// meet; two curves drawn in two views that do not meet give the curve in space that both views show.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowStandaloneCurves();
    picker.allowFaces();
    picker.allowBReps();
});
if (objects) {
    var factory = qor.command.createFactory("intersect");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
