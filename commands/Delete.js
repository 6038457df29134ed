// Delete: removes the chosen objects; chosen control points, faces and naked edges are taken out of their
// curves and polysurfaces, which are repaired from what is left.  The objects selected when the command
// starts, and curves whose shown control points alone are selected, are taken at once; with none the user
// picks them until "Done".
#include "include/PickObjects.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("delete");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
