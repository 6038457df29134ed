// Project: the curves and points selected when the command starts (or else clicked until "Done") are put
// onto the surfaces and solids then picked (until "Done"): straight along a direction (the curves' plane
// normal, or for lines the construction plane's, unless the page asks to pick it), to their closest places,
// or, with a projection plane picked, flat onto that plane.  "Delete inputs" counts as it stands when the
// picks are over.
#include "include/PickObjects.js"
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length == 0) {
    ShowPagePart("TargetPicking", false);
    objects = PickObjectsOf(function (picker) {
        picker.allowCurves();
        picker.allowPointObjects();
    }, "CurvePicking");
    ShowPagePart("TargetPicking", true);
}
if (objects) {
    var factory = qor.command.createFactory("project");
    factory.setInput(0, objects);
    var mode = Option("ProjectMode");
    var picker = qor.ui.createPointPicker();
    var done = false;
    if (mode == "plane") {
        if (picker.waitForEvent()) {
            factory.setInput(6, picker.ptframe);
            done = true;
        }
    } else {
        // Locked, the projected objects stay selected while the targets' pick clears the selection.
        objects.lockSelection();
        var targets = PickTargets();
        if (targets) {
            factory.setInput(1, targets);
            factory.setInput(2, mode == "closestpt" ? "closestpt" : "direction");
            done = true;
            if (mode != "closestpt") {
                if (Option("ProjectPickDirection") == true) {
                    done = picker.waitForEvent();
                    if (done) {
                        factory.setInput(3, picker.pt);
                        picker.setBasePt(picker.pt);
                        done = picker.waitForEvent();
                        if (done)
                            factory.setInput(4, picker.pt);
                    }
                } else
                    factory.setDefaultDirection();
            }
        }
    }
    if (done) {
        factory.setInput(5, Option("ProjectDeleteInputs") == true);
        factory.update();
        factory.commit();
    }
    factory.cancel();
}

// The surfaces and solids to project onto, picked until "Done"; null when cancelled.
function PickTargets() {
    var picker = qor.ui.createObjectPicker();
    picker.allowBReps();
    picker.allowFaces();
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
