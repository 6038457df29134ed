// ArrayGem: the objects selected when the command starts are one gem with its outline circle; the curves,
// points and surface then selected say where the gems go: along the curves with the page's spacing between
// neighbouring outlines, at the points, standing on the surface.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        var factory = qor.command.createFactory("arraygem");
        factory.setInput(0, objects);
        factory.setInput(1, qor.geometryDatabase.getSelectedObjects());
        var spacing = Option("ArrayGemSpacing");
        factory.setInput(2, typeof spacing == "number" ? spacing : 0);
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
