// Fillet: rounds edges of solids and polysurfaces (picked edges, the edges of picked faces, or every edge
// of a picked solid), the corner between two surfaces or two curves, or chosen corners of one curve, by the
// radius on the options page.  "Shape" chooses constant-distance rounds or blend sections of continuity G1
// to G3.  With "Variable radius" on, edges then take points of their own radius before "Done".
#include "include/PickObjects.js"
#include "include/PickFilletObjects.js"
#include "include/PageLists.js"
#include "include/PointsOnCurves.js"
#include "include/FilletRadiusPoints.js"
var objects = PickFilletObjects();
if (objects) {
    var factory = qor.command.createFactory("fillet");
    factory.setInput(0, objects);
    readOptions();
    if (factory.doingEdges && Option("FilletVariableRadius") == true) {
        if (EditRadiusPoints(factory, objects, readOptions))
            factory.commit();
        else
            factory.cancel();
    } else {
        CommitFillet(factory, objects, readOptions);
    }
}

function readOptions() {
    factory.setInput(1, Option("FilletStraightCorners") == true);
    var radius = Option("FilletRadius");
    factory.setInput(3, typeof radius == "number" ? radius : 1);
    var shape = Option("FilletShape");
    if (typeof shape == "string" && shape.length > 0)
        factory.setInput(4, shape);
    else
        factory.clearInput(4);
    var bulge = Option("FilletBlendScale");
    if (typeof bulge == "number")
        factory.setInput(5, bulge);
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
