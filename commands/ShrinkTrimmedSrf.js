// ShrinkTrimmedSrf: shrinks the underlying surfaces of the selected surfaces and polysurfaces to their trims.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowFaces();
    picker.allowBReps();
});
if (objects) {
    var factory = qor.command.createFactory("shrinktrimmedsrf");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
