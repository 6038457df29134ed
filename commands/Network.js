// Network: one surface through the selected crossing curves, which the factory sorts into the two
// directions and orients itself.  The options page sets how closely the curves are followed.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 2) {
    var factory = qor.command.createFactory("network");
    factory.setInput(0, objects);
    var mode = qor.command.getOption("NetworkMode");
    if (typeof mode == "string")
        factory.setInput(4, mode);
    var tolerance = qor.command.getOption("NetworkTolerance");
    if (typeof tolerance == "number")
        factory.setInput(5, tolerance);
    var points = qor.command.getOption("NetworkNumPoints");
    if (typeof points == "number")
        factory.setInput(6, points);
    factory.update();
    factory.commit();
}
