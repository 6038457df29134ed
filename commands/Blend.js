// Blend: a smooth curve between the nearest ends of two curves (or the ends nearer the clicks that picked
// them), or a surface between two chains of surface edges, with the continuity and bulge of the options
// page.  The objects selected when the command starts are taken at once; with none the user clicks curves
// or edges until the page's "Done".  A surface then takes sync points and a planar sections direction
// until "Done" again.
#include "include/PickObjects.js"
#include "include/PageLists.js"
#include "include/PointsOnCurves.js"
#include "include/BlendSyncPoints.js"
ShowPickingDone(true);
var objects = PickObjectsOf(function (picker) {
    picker.allowStandaloneCurves();
    picker.allowEdgeCurves();
    picker.min = 2;
});
if (objects) {
    var factory = qor.command.createFactory("blend");
    factory.setInput(0, objects);
    readOptions();
    if (objects.numEdges >= 2) {
        if (EditBlendSurface(factory, readOptions))
            factory.commit();
        else
            factory.cancel();
    } else {
        factory.update();
        factory.commit();
    }
}

function readOptions() {
    var continuity = Option("BlendContinuity");
    factory.setInput(2, typeof continuity == "string" ? continuity : "G2");
    var bulge = Option("BlendBulge");
    factory.setInput(3, typeof bulge == "number" ? bulge : 1);
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
