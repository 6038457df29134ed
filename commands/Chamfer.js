// Chamfer: bevels edges of solids and polysurfaces, the corner between two surfaces or two curves, or
// chosen corners of one curve.  Distance B lies on the faces picked, or on the first face of picked edges;
// distance A on the others.
#include "include/PickObjects.js"
#include "include/PickFilletObjects.js"
var objects = PickFilletObjects();
if (objects) {
    var factory = qor.command.createFactory("chamfer");
    factory.setInput(0, objects);
    readOptions();
    CommitFillet(factory, objects, readOptions);
}

function readOptions() {
    factory.setInput(1, Option("ChamferStraightCorners") == true);
    var a = Option("ChamferDistA");
    var b = Option("ChamferDistB");
    factory.setInput(3, typeof a == "number" ? a : 1);
    factory.setInput(4, typeof b == "number" ? b : 1);
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
