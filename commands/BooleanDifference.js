// BooleanDifference: the objects selected when the command starts are the bases; the objects then picked
// (until "Done") are cut out of them.  Closed planar curves among the cutters cut as solids extruded
// through the bases, open ones and lines as surfaces.  The options page keeps the cutting objects.
var bases = qor.geometryDatabase.getSelectedObjects();
if (bases.length > 0) {
    // Locked, the bases stay selected while the next pick clears the selection.
    bases.lockSelection();
    var others = PickObjects();
    if (others) {
        var factory = qor.command.createFactory("booleandifference");
        factory.setInput(0, bases);
        factory.setInput(1, others);
        factory.setInput(2, Option("BooleanKeepCutters") == true);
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
