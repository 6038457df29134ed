// Offset: the selected surfaces and solids moved along their normals by the typed distance into new
// objects ("Flip" the other way); selected curves are offset in their plane towards a picked point, at the
// typed distance or, without one, through the point.  With nothing selected the user clicks them until
// "Done", the page showing meanwhile.  The options page sets the distance (for surfaces and solids 1 until
// one is typed, as the page shows) and the curve options.
#include "include/PickObjects.js"
var objects = PickObjectsOf(function (picker) {
    picker.allowBReps();
    picker.allowFaces();
    picker.allowStandaloneCurves();
});
if (objects) {
    var factory = qor.command.createFactory("offset");
    factory.setInput(0, objects);
    var picked = true;
    if (factory.getCurvePlane() !== undefined) {
        var picker = qor.ui.createPointPicker();
        picked = picker.waitForEvent();
        if (picked)
            factory.setInput(2, picker.ptframe);
    }
    if (picked) {
        // The page's options as it shows them now: they may be changed while the side point waits.
        var distance = Option("OffsetDistance");
        if (typeof distance == "number" && distance > 0)
            factory.setInput(1, distance);
        else if (typeof distance != "number" && factory.getCurvePlane() === undefined)
            factory.setInput(1, 1);
        factory.setInput(3, Option("OffsetRound") == true ? "Round" : "Sharp");
        factory.setInput(4, Option("OffsetTrim") != false);
        factory.setInput(5, Option("OffsetFlip") == true);
        factory.setInput(6, Option("OffsetBothSides") == true);
        factory.setInput(7, Option("OffsetCapEnds") == true);
        factory.update();
        factory.commit();
    }
    factory.cancel();
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
