// The objects a command works on: those selected when it starts, curves also through their shown control
// points when only those are selected, are taken at once; with none the user clicks objects or control
// points until the page's "Done", which is shown meanwhile.  Null when cancelled.
function PickObjects() {
    return PickObjectsOf(function (picker) { picker.allowEditPoints(); });
}

// The same with the picker's filter and counts set by `setUp` (at least one object unless it says
// otherwise), and while it waits the page part `part` shown ("ObjectPicking" unless named).
function PickObjectsOf(setUp, part) {
    part = part || "ObjectPicking";
    qor.ui.beginUIUpdate();
    qor.ui.showUI(part);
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
    qor.ui.hideUI(part);
    if (picked)
        qor.ui.showUI("PointPicking");
    qor.ui.endUIUpdate();
    return picked;
}

// The objects of a command that works on the selection: those selected when it starts, in their order, when
// there are at least `least` of them; with fewer the user clicks objects, as `setUp` lets the picker take
// them, until the page's "Done" (those already selected count).  Null when cancelled.
function SelectedOrClicked(least, setUp) {
    var selected = qor.geometryDatabase.getSelectedObjects();
    if (selected.length >= least) {
        ShowPagePart("PointPicking", true);
        return selected;
    }
    return PickObjectsOf(function (picker) {
        setUp(picker);
        picker.min = least;
    });
}

// The first objects of a command that then takes more from clicks (the bases of a difference, a sweep's
// rails): those selected when it starts; with none, the ones the user clicks as `setUp` lets the picker take
// them, until "Done", while the page part `part` says what to click and the part `next`, the prompt of
// the clicks that follow, is hidden.  Locked, they stay selected while the next pick clears the selection.
// Null when cancelled.
function FirstObjects(part, next, setUp) {
    var objects = qor.geometryDatabase.getSelectedObjects();
    if (objects.length == 0) {
        ShowPagePart(next, false);
        objects = PickObjectsOf(setUp, part);
        ShowPagePart(next, true);
    }
    if (objects)
        objects.lockSelection();
    return objects;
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
