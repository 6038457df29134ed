// BooleanIntersection: the objects selected when the command starts are the bases; the objects then picked
// (until "Done") are the intersectors, and what each base shares with each intersector is kept.  The
// options page unites each set first, giving one result.
var bases = qor.geometryDatabase.getSelectedObjects();
if (bases.length > 0) {
    // Locked, the bases stay selected while the next pick clears the selection.
    bases.lockSelection();
    var others = PickObjects();
    if (others) {
        var factory = qor.command.createFactory("booleanintersection");
        factory.setInput(0, bases);
        factory.setInput(1, others);
        factory.setInput(2, Option("BooleanUnionSets") == true);
        factory.update();
        factory.commit();
        factory.cancel();
    }
}

// The solids, faces and curves picked until "Done" (or the one click that finishes the pick); null when
// cancelled.
function PickObjects() {
    var picker = qor.ui.createObjectPicker();
    picker.allowBReps();
    picker.allowFaces();
    picker.allowStandaloneCurves();
    picker.min = 1;
    while (picker.waitForEvent()) {
        if (picker.event == "finished" || (picker.event == "done" && picker.done()))
            return picker.objects;
    }
    return null;
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
