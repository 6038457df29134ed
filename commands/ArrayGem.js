// ArrayGem: the objects selected when the command starts (or picked until "Done") are one gem with its
// outline circle; the curves, points and surface picked next (until "Done") say where the gems go: along
// the curves with the page's spacing between neighbouring outlines, from the end each curve was clicked
// nearer to, at the points, standing on the surface.
var objects = PickObjects(null);
if (objects) {
    // Locked, the gem stays selected while the targets' pick clears the selection.
    objects.lockSelection();
    var targets = PickObjects(function (picker) {
        picker.allowCurves();
        picker.allowPointObjects();
        picker.allowBReps();
        picker.min = 1;
    });
    if (targets) {
        var factory = qor.command.createFactory("arraygem");
        factory.setInput(0, objects);
        factory.setInput(1, targets);
        var spacing = Option("ArrayGemSpacing");
        factory.setInput(2, typeof spacing == "number" ? spacing : 0);
        factory.update();
        factory.commit();
        factory.cancel();
    }
}

// The objects picked (the selection when the picker finishes at once) when it finishes or at "Done"; null
// when cancelled.  filter, when given, sets up the picker.
function PickObjects(filter) {
    var picker = qor.ui.createObjectPicker();
    if (filter)
        filter(picker);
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
