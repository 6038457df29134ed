// Shell: the selected solids hollowed into a wall of the typed thickness; selected faces of a solid are
// removed to leave openings.  The options page sets the thickness and whether the wall grows inward,
// outward ("Flip") or half each way ("Centerline").
var objects = qor.geometryDatabase.getSelectedObjects();
var thickness = Option("ShellThickness");
if (objects.length > 0 && typeof thickness == "number" && thickness > 0) {
    var factory = qor.command.createFactory("shell");
    factory.setInput(0, objects);
    factory.setInput(1, thickness);
    var direction = Option("ShellDirection");
    factory.setInput(2, typeof direction == "string" ? direction : "Inward");
    factory.update();
    factory.commit();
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
