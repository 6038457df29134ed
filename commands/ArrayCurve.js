// ArrayCurve: copies the objects selected when the command starts along the curve then selected, so many
// items or items a distance apart as the page says, turning with the curve, only about the world z axis, or
// not at all.  While the point picker runs, the first copy's handle drags the spacing and, on a closed
// curve, the base handle moves the start.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        var paths = qor.geometryDatabase.getSelectedObjects().getCurves();
        if (paths.length > 0) {
            var factory = qor.command.createFactory("arraycurve");
            factory.setInput(0, objects);
            factory.setInput(1, paths[0]);
            var mode = Option("ArrayCurveMode");
            factory.setInput(2, typeof mode == "string" ? mode : "Count");
            var count = Option("ArrayCurveNumItems");
            factory.setInput(3, typeof count == "number" ? count : 5);
            var distance = Option("ArrayCurveDistance");
            if (typeof distance == "number")
                factory.setInput(4, distance);
            var rotation = Option("ArrayCurveRotationMode");
            factory.setInput(5, typeof rotation == "string" ? rotation : "Freeform");
            factory.update();
            var done = true;
            if (picker.addSnapFunc) {
                // Dragging the handles until the user confirms.
                picker.addSnapFunc(factory, "snapFunc");
                picker.bindFunc(factory, "dragOffsetFunc");
                done = picker.waitForEvent();
            }
            if (done)
                factory.commit();
            factory.cancel();
        }
    }
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
