// BooleanIntersection: the objects selected when the command starts are the bases; the objects then selected
// are the intersectors, and what each base shares with each intersector is kept.  The options page unites
// each set first, giving one result.
var bases = qor.geometryDatabase.getSelectedObjects();
if (bases.length > 0) {
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        var factory = qor.command.createFactory("booleanintersection");
        factory.setInput(0, bases);
        factory.setInput(1, qor.geometryDatabase.getSelectedObjects());
        factory.setInput(2, Option("BooleanUnionSets") == true);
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
