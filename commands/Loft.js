// Loft: a surface through the selected section curves, in the order they were clicked in, or when they
// were not all clicked one by one, in their order along the loft; a point object at either end is where
// the surface starts or ends.  The options page sets the style, closing into a ring, capping the ends and
// how the sections are made compatible.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(2, function (picker) {
    picker.allowStandaloneCurves();
    picker.allowEdgeCurves();
    picker.allowPointObjects();
});
if (objects) {
    if (objects.numCurves >= 2 || (objects.numCurves == 1 && objects.numPoints > 0))
        qor.geometryDatabase.sortCurves(objects);
    var factory = qor.command.createFactory("loft");
    factory.setInput(0, objects);
    var style = Option("LoftStyle");
    if (typeof style == "string")
        factory.setInput(2, style);
    factory.setInput(4, Option("LoftClosed") == true);
    // Capping applies only where the ends are closed planar sections, which the factory tells.
    if (factory.canHaveCaps)
        factory.setInput(3, Option("LoftCapEnds") == true);
    var synch = Option("LoftSynchType");
    if (typeof synch == "string")
        factory.setInput(5, synch);
    var points = Option("LoftNumPoints");
    if (typeof points == "number")
        factory.setInput(6, points);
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
