// BoundingBox: the box around the selected objects along the construction plane's axes, as a solid box, or as
// a rectangle when the objects lie flat in one of the plane's directions.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowTopLevelObjects();
});
if (objects) {
    var factory = qor.command.createFactory("boundingbox");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
