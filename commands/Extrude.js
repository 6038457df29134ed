// Extrude: the selected curves and faces swept straight along their plane's normal (or the construction
// plane's axis nearest them): closed planar curves make solids, with their inner curves as holes, other
// curves surfaces, faces solids pushed into or pulled out of their B-rep.  The distance is typed on the
// options page or picked; the options page sets the caps, both sides and keeping faces separate.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowStandaloneCurves();
    picker.allowEdgeCurves();
    picker.allowFaces();
});
if (objects) {
    var factory = qor.command.createFactory("extrude");
    factory.setInput(0, objects);
    if (TypedDistance() == 0) {
        // The distance is measured along the extrusion: a point picked off its line (on the construction
        // plane of a 3D view, level with the profile) would give none, so the pick keeps to that line.
        var plane = factory.getExtrusionPlane();
        var picker = qor.ui.createPointPicker();
        picker.setBasePt(plane.origin);
        picker.restrictToLinePtDir(plane.origin, plane.zaxis, true);
        if (WaitForDistance(picker))
            Extrude();
    } else {
        Extrude();
    }
    factory.cancel();
}

// The distance typed on the page, 0 when none was.
function TypedDistance() {
    var distance = Option("ExtrudeDistance");
    return typeof distance == "number" ? distance : 0;
}

// Waits for the distance's point, or for a distance typed on the page meanwhile (the page tells of it with
// the event "options"); false when cancelled.
function WaitForDistance(picker) {
    while (picker.waitForEvent()) {
        if (picker.event == "finished" || picker.event == "delayed") {
            factory.setInput(1, picker.pt);
            return true;
        }
        if (picker.event == "options" && TypedDistance() != 0)
            return true;
    }
    return false;
}

// The extrusion as the page shows it now: a typed distance wins over a picked point.
function Extrude() {
    if (TypedDistance() != 0)
        factory.setInput(2, TypedDistance());
    factory.setInput(5, Option("ExtrudeCapEnds") != false);
    factory.setInput(6, Option("ExtrudeBothSides") == true);
    factory.setInput(12, Option("ExtrudeKeepSeparate") == true);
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
