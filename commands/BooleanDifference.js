// BooleanDifference: the objects selected when the command starts are the bases; the objects then selected
// are cut out of them.  Closed planar curves among the cutters cut as solids extruded through the bases, open
// ones and lines as surfaces.  The options page keeps the cutting objects.
var bases = qor.geometryDatabase.getSelectedObjects();
if (bases.length > 0) {
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        var factory = qor.command.createFactory("booleandifference");
        factory.setInput(0, bases);
        factory.setInput(1, qor.geometryDatabase.getSelectedObjects());
        factory.setInput(2, Option("BooleanKeepCutters") == true);
        factory.update();
        factory.commit();
        factory.cancel();
    }
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
