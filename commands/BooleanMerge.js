// BooleanMerge: fuses the objects into one body whose pieces meet along their intersections; curves split
// the surfaces they are extruded through.  The objects selected when the command starts are taken at once;
// with fewer than two the user clicks objects until "Done".
#include "include/PickObjects.js"
var objects = PickBooleanOperands();
if (objects) {
    var factory = qor.command.createFactory("booleanmerge");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
    factory.cancel();
}
