// Blend: a smooth curve between the nearest ends of two curves (or the ends nearer the clicks that picked
// them), or a surface between two chains of surface edges, with the continuity and bulge of the options
// page.  The objects selected when the command starts are taken at once; with none the user clicks curves
// or edges until the page's "Done".
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length == 0)
    objects = PickBlendObjects();
if (objects) {
    var factory = qor.command.createFactory("blend");
    factory.setInput(0, objects);
    var continuity = Option("BlendContinuity");
    factory.setInput(2, typeof continuity == "string" ? continuity : "G2");
    var bulge = Option("BlendBulge");
    factory.setInput(3, typeof bulge == "number" ? bulge : 1);
    factory.update();
    factory.commit();
}

// The curves and edges clicked until "Done", at least two; null when cancelled.
function PickBlendObjects() {
    qor.ui.beginUIUpdate();
    qor.ui.showUI("ObjectPicking");
    qor.ui.endUIUpdate();
    var picker = qor.ui.createObjectPicker();
    picker.allowStandaloneCurves();
    picker.allowEdgeCurves();
    picker.min = 2;
    var picked = null;
    while (!picked && picker.waitForEvent()) {
        if (picker.event == "finished" || (picker.event == "done" && picker.done()))
            picked = picker.objects;
    }
    qor.ui.beginUIUpdate();
    qor.ui.hideUI("ObjectPicking");
    qor.ui.endUIUpdate();
    return picked;
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
