// Chamfer: bevels the selected edges of solids and polysurfaces.  Distance B lies on the faces picked, or
// on the first face of picked edges; distance A on the others.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("chamfer");
    factory.setInput(0, objects);
    factory.setInput(1, Option("ChamferStraightCorners") == true);
    var a = Option("ChamferDistA");
    var b = Option("ChamferDistB");
    factory.setInput(3, typeof a == "number" ? a : 1);
    factory.setInput(4, typeof b == "number" ? b : 1);
    // One curve: its corners show as points to click; "Done" bevels the clicked ones, or every corner when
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
