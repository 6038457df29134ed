// ArrayCurve: copies the objects selected when the command starts (or picked until "Done") along a path
// curve picked next, so many items or items a distance apart as the page says, turning with the curve, only
// about the world z axis, or not at all.  Then the first copy's handle drags the spacing and, on a closed
// curve, the base handle moves the start along it; a click beside the handles or Enter makes the copies.
var objects = PickObjects();
if (objects) {
    // Locked, the objects stay selected while the path's pick clears the selection.
    objects.lockSelection();
    var path = PickPath();
    if (path) {
        var factory = qor.command.createFactory("arraycurve");
        factory.setInput(0, objects);
        factory.setInput(1, path);
        ApplyOptions(factory);
        factory.update();
        if (DragHandles(factory, path))
            factory.commit();
        factory.cancel();
    }
}

// The objects to copy: the selection when the picker finishes at once or at "Done"; null when cancelled.
function PickObjects() {
    var picker = qor.ui.createObjectPicker();
    while (picker.waitForEvent()) {
        if (picker.event == "finished" || (picker.event == "done" && picker.done()))
            return picker.objects;
    }
    return null;
}

// The path: one curve, clicked; null when cancelled.
function PickPath() {
    var picker = qor.ui.createObjectPicker();
    picker.allowCurves();
    picker.min = 1;
    picker.max = 1;
    picker.disableWindowing();
    while (picker.waitForEvent()) {
        if (picker.event == "finished")
            return picker.objects.item(0);
    }
    return null;
}

// The page's choices, each from the earlier run or its default.
function ApplyOptions(factory) {
    var mode = Option("ArrayCurveMode");
    factory.setInput(2, typeof mode == "string" ? mode : "Count");
    var count = Option("ArrayCurveNumItems");
    factory.setInput(3, typeof count == "number" ? count : 5);
    var distance = Option("ArrayCurveDistance");
    if (typeof distance == "number")
        factory.setInput(4, distance);
    var rotation = Option("ArrayCurveRotationMode");
    factory.setInput(5, typeof rotation == "string" ? rotation : "Freeform");
}

// A press on a handle drags it until the button comes up: the first copy's handle sets the distance, the
// base handle moves the start along the path.  True when the user confirms, false when cancelled.
function DragHandles(factory, path) {
    for (;;) {
        var picker = qor.ui.createPointPicker();
        picker.addSnapFunc(factory, "snapFunc");
        picker.finishOnMouseDown = true;
        if (!picker.waitForEvent())
            return false;
        if (picker.event != "finished") {
            // A choice changed on the page.
            ApplyOptions(factory);
            factory.update();
            continue;
        }
        var handle = factory.hitTestResult;
        if (handle < 0)
            return true;
        var drag = qor.ui.createPointPicker();
        drag.finishOnMouseUp = true;
        if (handle == 1)
            drag.restrictToObject(path);
        drag.bindFunc(factory, handle == 0 ? "dragOffsetFunc" : "dragBaseFunc");
        if (!drag.waitForEvent())
            return false;
        if (handle == 0) {
            // The dragged spacing is what the next update and the next run start from.
            qor.command.setOption("ArrayCurveMode", "Distance");
            qor.command.setOption("ArrayCurveDistance", factory.distance);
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
