// RailRevolve: the first selected curve (the profile) swung around an axis picked from its start to its end,
// along the second selected curve (the rail); "Cap ends" on the options page closes planar open ends.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length == 2) {
    var factory = qor.command.createFactory("railrevolve");
    factory.setInput(0, objects.item(0));
    factory.setInput(1, objects.item(1));
    factory.setInput(4, Option("RailRevolveCapEnds") == true);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(2, picker.pt);
        picker.setBasePt(picker.pt);
        if (picker.waitForEvent()) {
            factory.setInput(3, picker.pt);
            factory.update();
            factory.commit();
        }
    }
    factory.cancel();
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
