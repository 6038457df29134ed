// Join: chains the selected curves that touch end to end into joined curves, and sews the selected open
// surfaces and polysurfaces together along their naked edges.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowStandaloneCurves();
    picker.allowBReps();
});
if (objects) {
    var factory = qor.command.createFactory("join");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
