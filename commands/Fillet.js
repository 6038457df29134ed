// Fillet: rounds the selected edges of solids and polysurfaces (picked edges, the edges of picked faces, or
// every edge of a picked solid) by the radius on the options page.  "Shape" chooses constant-distance
// rounds or blend sections of continuity G1 to G3.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("fillet");
    factory.setInput(0, objects);
    factory.setInput(1, Option("FilletStraightCorners") == true);
    var radius = Option("FilletRadius");
    factory.setInput(3, typeof radius == "number" ? radius : 1);
    var shape = Option("FilletShape");
    if (typeof shape == "string" && shape.length > 0)
        factory.setInput(4, shape);
    var bulge = Option("FilletBlendScale");
    if (typeof bulge == "number")
        factory.setInput(5, bulge);
    // One curve: its corners show as points to click; "Done" rounds the clicked ones, or every corner when
    // none was clicked.
    var picking = objects.length == 1 && factory.doingCurves && factory.numVertices > 0;
    if (!picking || PickCorners(factory)) {
        factory.update();
        factory.commit();
    } else {
        factory.cancel();
    }
}

// False when the picking was cancelled.
function PickCorners(factory) {
    factory.generateVertices();
    qor.ui.beginUIUpdate();
    qor.ui.showUI("CornerPicking");
    qor.ui.endUIUpdate();
    var picker = qor.ui.createObjectPicker();
    picker.allowPointObjects();
    while (picker.waitForEvent()) {
        if (picker.event == "done") {
            factory.finishedPickingVertices();
            return true;
        }
    }
    return false;
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
