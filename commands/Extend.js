// Extend: the objects selected when the command starts are the boundaries; the curves then picked (until
// "Done") are extended to them, each at the end nearer the click that picked it.  Without boundaries, the
// two curves picked are extended to meet each other: the second click finishes the pick.
var boundaries = qor.geometryDatabase.getSelectedObjects();
// Locked, the boundaries stay selected while the curves' pick clears the selection.
boundaries.lockSelection();
var objects = PickCurves(boundaries.length == 0);
if (objects) {
    var factory = qor.command.createFactory("extend");
    factory.setInput(0, objects);
    factory.setInput(1, boundaries);
    factory.update();
    factory.commit();
    factory.cancel();
}

// The curves (standalone or edges) picked until "Done", or the pair that the second click completes; null
// when cancelled.
function PickCurves(pair) {
    var picker = qor.ui.createObjectPicker();
    picker.allowCurves();
    picker.min = pair ? 2 : 1;
    if (pair)
        picker.max = 2;
    while (picker.waitForEvent()) {
        if (picker.event == "finished" || (picker.event == "done" && picker.done()))
            return picker.objects;
    }
    return null;
}
