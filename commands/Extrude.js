// Extrude: the selected curves and faces swept straight along their plane's normal (or the construction
// plane's axis nearest them): closed planar curves make solids, with their inner curves as holes, other
// curves surfaces, faces solids pushed into or pulled out of their B-rep.  The distance is typed on the
// options page or picked; the options page sets the caps, both sides and keeping faces separate.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("extrude");
    factory.setInput(0, objects);
    factory.setInput(5, Option("ExtrudeCapEnds") != false);
    factory.setInput(6, Option("ExtrudeBothSides") == true);
    factory.setInput(12, Option("ExtrudeKeepSeparate") == true);
    var distance = Option("ExtrudeDistance");
    if (typeof distance == "number" && distance != 0) {
        factory.setInput(2, distance);
        factory.update();
        factory.commit();
    } else {
        // The distance is measured along the extrusion: a point picked off its line (on the construction
        // plane of a 3D view, level with the profile) would give none, so the pick keeps to that line.
        var plane = factory.getExtrusionPlane();
        var picker = qor.ui.createPointPicker();
        picker.setBasePt(plane.origin);
        picker.restrictToLinePtDir(plane.origin, plane.zaxis, true);
        if (picker.waitForEvent()) {
            factory.setInput(1, picker.pt);
            factory.update();
            factory.commit();
        }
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
