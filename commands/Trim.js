// Trim: the objects selected when the command starts (or else clicked until "Done") are the cutting objects;
// the objects then picked (until "Done") are cut into fragments, and the fragments then clicked are deleted
// (or kept, as the page says) at "Done".  Picking no fragment splits every trimmed object into its
// fragments.
#include "include/PickObjects.js"
var cutters = qor.geometryDatabase.getSelectedObjects();
if (cutters.length == 0) {
    ShowPagePart("TrimPicking", false);
    cutters = PickObjectsOf(function (picker) {
        picker.allowPointObjects();
        picker.allowCurves();
        picker.allowFaces();
        picker.allowBReps();
    }, "CutterPicking");
    ShowPagePart("TrimPicking", true);
}
if (cutters) {
    // A cutting object may be trimmed too (a curve cut at its own crossings), so the cutters are not
    // locked but let go: the objects' pick then starts from nothing selected, and a click takes a cutter.
    qor.geometryDatabase.deselectAll();
    var objects = PickObjectsToTrim();
    if (objects) {
        var factory = qor.command.createFactory("trim");
        factory.setInput(0, objects);
        factory.setInput(1, cutters);
        factory.setInput(3, Option("TrimKeep") == true ? "keep" : "delete");
        factory.setInput(4, Option("TrimExtendLines") != false);
        factory.setInput(5, Option("TrimApparentIntersections") != false);
        factory.setInput(7, Option("TrimDeleteCutters") == true);
        factory.setInput(8, Option("TrimKeepAllJoined") == true);
        // Edges named among the objects make no fragments; they are split when the result is made.
        var fragments = factory.generateFragments() ? PickFragments() : qor.geometryDatabase.createObjectList();
        if (fragments) {
            factory.setInput(2, fragments);
            factory.finishedPickingFragments();
            factory.update();
            factory.commit();
        }
        factory.cancel();
    }
}

// The curves, faces, edges and B-reps to trim, picked until "Done"; null when cancelled.
function PickObjectsToTrim() {
    var picker = qor.ui.createObjectPicker();
    picker.allowCurves();
    picker.allowFaces();
    picker.allowBReps();
    picker.min = 1;
    while (picker.waitForEvent()) {
        if (picker.event == "finished" || (picker.event == "done" && picker.done()))
            return picker.objects;
    }
    return null;
}

// The fragments clicked until "Done", none at all when "Done" comes first; null when cancelled.  While they
// are shown, the fragments are the only objects a click can select.
function PickFragments() {
    var picker = qor.ui.createObjectPicker();
    picker.allowStandaloneCurves();
    picker.allowBReps();
    while (picker.waitForEvent()) {
        if (picker.event == "done") {
            picker.done();
            return picker.objects;
        }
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
