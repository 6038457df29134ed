// RemoveDuplicates: removes the selected curves and points that lie on top of an earlier one, within the
// page's tolerance.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("removeduplicates");
    factory.setInput(0, objects);
    var tolerance = qor.command.getOption("RemoveDuplicatesTolerance");
    if (typeof tolerance == "number")
        factory.setInput(1, tolerance);
    factory.update();
    factory.commit();
}
