// Blend: a smooth curve between the nearest ends of two curves (or the ends nearer the clicks that picked
// them), or a surface between two chains of surface edges, with the continuity and bulge of the options
// page.  The objects selected when the command starts are taken at once; with none the user clicks curves
// or edges until the page's "Done".
#include "include/PickObjects.js"
var objects = PickObjectsOf(function (picker) {
    picker.allowStandaloneCurves();
    picker.allowEdgeCurves();
    picker.min = 2;
});
if (objects) {
    var factory = qor.command.createFactory("blend");
    factory.setInput(0, objects);
    var continuity = Option("BlendContinuity");
    factory.setInput(2, typeof continuity == "string" ? continuity : "G2");
    var bulge = Option("BlendBulge");
    factory.setInput(3, typeof bulge == "number" ? bulge : 1);
    factory.update();
    factory.commit();
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
