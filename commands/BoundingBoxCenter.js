// BoundingBoxCenter: a point at the centre of the box around the selected objects, measured along the
// construction plane's axes.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowTopLevelObjects();
});
if (objects) {
    var factory = qor.command.createFactory("boundingboxcenter");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
