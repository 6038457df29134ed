// The objects a command works on: those selected when it starts, curves also through their shown control
// points when only those are selected, are taken at once; with none the user clicks objects or control
// points until the page's "Done", which is shown meanwhile.  Null when cancelled.
function PickObjects() {
    return PickObjectsOf(function (picker) { picker.allowEditPoints(); });
}

// The same with the picker's filter and counts set by `setUp` (at least one object unless it says
// otherwise).
function PickObjectsOf(setUp) {
    qor.ui.beginUIUpdate();
    qor.ui.showUI("ObjectPicking");
    qor.ui.endUIUpdate();
    var picker = qor.ui.createObjectPicker();
    picker.min = 1;
    setUp(picker);
    var picked = null;
    while (!picked && picker.waitForEvent()) {
        if (picker.event == "finished" || (picker.event == "done" && picker.done()))
            picked = picker.objects;
    }
    // Hidden again, the "Done" cannot end the point picks that follow, whose prompt (when the page has one)
    // shows instead.
    qor.ui.beginUIUpdate();
    qor.ui.hideUI("ObjectPicking");
    if (picked)
        qor.ui.showUI("PointPicking");
    qor.ui.endUIUpdate();
    return picked;
}

// Shows or hides a part of the command page.
function ShowPagePart(id, show) {
    qor.ui.beginUIUpdate();
    if (show)
        qor.ui.showUI(id);
    else
        qor.ui.hideUI(id);
    qor.ui.endUIUpdate();
}

// For pages whose "Done" (in "Picking") serves several pickings in turn.
function ShowPickingDone(show) {
    ShowPagePart("Picking", show);
}

// The two or more solids, surfaces, faces or curves a boolean that works on one list combines.
function PickBooleanOperands() {
    return PickObjectsOf(function (picker) {
        picker.allowBReps();
        picker.allowFaces();
        picker.allowStandaloneCurves();
        picker.min = 2;
    });
}
