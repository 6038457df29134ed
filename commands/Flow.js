// Flow: deforms objects from a base object onto a target object: two curves (along the target, stretched
// to its length with "Stretch"), two faces (onto the target face), or a face and a B-rep with "Projective"
// (onto the B-rep along the base face's normals).  "Rigid" only moves and turns each object to where its
// centre goes.  The objects are those selected before the command, or those picked until "Done"; the base
// and the target then take a click each, where the click near a curve's end says which way it runs.
var objects = PickObjects();
if (objects) {
    // Locked, the picked objects stay selected while the next picks clear the selection.
    objects.lockSelection();
    var base = PickOne(false);
    if (base) {
        base.lockSelection();
        var target = PickOne(Option("FlowProjective") == true);
        if (target) {
            var factory = qor.command.createFactory("flow");
            factory.setInput(0, objects);
            factory.setInput(1, base.item(0));
            factory.setInput(2, target.item(0));
            factory.setInput(3, Option("FlowDeleteInputs") == true);
            factory.setInput(4, Option("FlowStretch") == true);
            factory.setInput(5, Option("FlowRigid") == true);
            factory.setInput(10, Option("FlowFlipNormal") == true);
            factory.setInput(11, Option("FlowProjective") == true);
            factory.setInput(12, Option("FlowStraight") == true);
            factory.update();
            factory.commit();
            factory.cancel();
        }
    }
}

// The objects to deform: the selection when the picker finishes at once or at "Done"; null when cancelled.
function PickObjects() {
    var picker = qor.ui.createObjectPicker();
    while (picker.waitForEvent()) {
        if (picker.event == "finished" || (picker.event == "done" && picker.done()))
            return picker.objects;
    }
    return null;
}

// One curve or face (a face of a B-rep at the first click), or a B-rep too when allowed; null when
// cancelled.
function PickOne(allowBReps) {
    var picker = qor.ui.createObjectPicker();
    picker.allowCurves();
    picker.allowFaces();
    if (allowBReps)
        picker.allowBReps();
    picker.min = 1;
    picker.max = 1;
    picker.autoFaceDrillDown = true;
    picker.disableWindowing();
    while (picker.waitForEvent()) {
        if (picker.event == "finished")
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
