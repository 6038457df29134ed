// BooleanUnion: joins the solids, surfaces and picked faces into one; planar curves unite into outlines.
// The objects selected when the command starts are taken at once; with fewer than two the user clicks
// objects until "Done".
#include "include/PickObjects.js"
var objects = PickBooleanOperands();
if (objects) {
    var factory = qor.command.createFactory("booleanunion");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
    factory.cancel();
}
