// Extend: the objects selected when the command starts are the boundaries; the curves then selected are
// extended to them.  Without boundaries, two selected curves are extended to meet each other.
var boundaries = qor.geometryDatabase.getSelectedObjects();
var picker = qor.ui.createPointPicker();
if (picker.waitForEvent()) {
    var objects = qor.geometryDatabase.getSelectedObjects();
    if (objects.length > 0) {
        var factory = qor.command.createFactory("extend");
        factory.setInput(0, objects);
        factory.setInput(1, boundaries);
        factory.update();
        factory.commit();
    }
}
