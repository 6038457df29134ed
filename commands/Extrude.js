// Extrude: the selected curves and faces swept along their plane's normal (or the construction plane's
// axis nearest them), along a clicked path curve, or narrowing to a picked point: closed planar curves make
// solids, with their inner curves as holes, other curves surfaces, faces solids pushed into or pulled out of
// their B-rep.  The distance is typed on the options page or picked; the options page sets the caps, both
// sides, keeping faces separate, the draft angle, and whether the extrusion follows a curve or ends in a
// point, which may be chosen while the distance waits.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowStandaloneCurves();
    picker.allowEdgeCurves();
    picker.allowFaces();
});
if (objects) {
    // Locked, the objects stay selected while a path's click clears the selection.
    objects.lockSelection();
    var factory = qor.command.createFactory("extrude");
    factory.setInput(0, objects);
    if (WaitForExtrusion())
        Extrude();
    factory.cancel();
}

// The way the page asks for the extrusion now: along a "path", to a "point", or straight for a "distance".
function Way() {
    var way = Option("ExtrudeWay");
    return way == "path" || way == "point" ? way : "distance";
}

// Waits for what the extrusion still needs (its path, its apex, or its distance, typed or picked), each
// prompt shown in turn, starting over when the page changes the way while it waits; false when cancelled.
function WaitForExtrusion() {
    for (;;) {
        var way = Way();
        ShowPrompt(way);
        if (way == "distance" && TypedDistance() != 0)
            return true;
        var result = way == "path" ? WaitForPath() : WaitForPoint(way);
        if (result != "again")
            return result;
    }
}

// The page says what the way waits for, the other ways' prompts hidden.
function ShowPrompt(way) {
    qor.ui.beginUIUpdate();
    qor.ui.showUI("PointPicking");
    var parts = { path: "PathPrompt", point: "ApexPrompt", distance: "DistancePrompt" };
    for (var w in parts) {
        if (w == way)
            qor.ui.showUI(parts[w]);
        else
            qor.ui.hideUI(parts[w]);
    }
    qor.ui.endUIUpdate();
}

// The path: one curve clicked; "again" when the page changed the way meanwhile.
function WaitForPath() {
    var picker = qor.ui.createObjectPicker();
    picker.allowCurves();
    picker.min = 1;
    picker.max = 1;
    picker.disableWindowing();
    while (picker.waitForEvent()) {
        if (picker.event == "finished") {
            factory.setInput(7, picker.objects.item(0));
            return true;
        }
        if (picker.event == "options" && Way() != "path")
            return "again";
    }
    return false;
}

// The apex, anywhere, or the distance's point: measured along the extrusion, a point picked off its line
// (on the construction plane of a 3D view, level with the profile) would give none, so that pick keeps to
// the line.  A distance typed on the page meanwhile ends the wait (the page tells of it with the event
// "options"); "again" when the page changed the way.
function WaitForPoint(way) {
    var plane = factory.getExtrusionPlane();
    var picker = qor.ui.createPointPicker();
    picker.setBasePt(plane.origin);
    if (way == "distance")
        picker.restrictToLinePtDir(plane.origin, plane.zaxis, true);
    while (picker.waitForEvent()) {
        if (picker.event == "finished" || picker.event == "delayed") {
            factory.setInput(1, picker.pt);
            return true;
        }
        if (picker.event == "options") {
            if (Way() != way)
                return "again";
            if (way == "distance" && TypedDistance() != 0)
                return true;
        }
    }
    return false;
}

// The distance typed on the page, 0 when none was.
function TypedDistance() {
    var distance = Option("ExtrudeDistance");
    return typeof distance == "number" ? distance : 0;
}

// The extrusion as the page shows it now: a typed distance wins over a picked point.
function Extrude() {
    var way = Way();
    factory.setInput(9, way == "point");
    if (way == "path")
        factory.clearInput(2);
    else if (TypedDistance() != 0)
        factory.setInput(2, TypedDistance());
    var draft = Option("ExtrudeDraftAngle");
    if (way == "distance" && typeof draft == "number" && draft != 0)
        factory.setInput(10, draft);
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
