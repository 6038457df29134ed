// Loft: a surface through the selected section curves, in the order of the selection; a point object at
// either end is where the surface starts or ends.  The options page sets the style, closing into a ring, capping the ends and how the
// sections are made compatible.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 1) {
    var factory = qor.command.createFactory("loft");
    factory.setInput(0, objects);
    var style = qor.command.getOption("LoftStyle");
    if (typeof style == "string")
        factory.setInput(2, style);
    factory.setInput(4, qor.command.getOption("LoftClosed") == true);
    // Capping applies only where the ends are closed planar sections, which the factory tells.
    if (factory.canHaveCaps)
        factory.setInput(3, qor.command.getOption("LoftCapEnds") == true);
    var synch = qor.command.getOption("LoftSynchType");
    if (typeof synch == "string")
        factory.setInput(5, synch);
    var points = qor.command.getOption("LoftNumPoints");
    if (typeof points == "number")
        factory.setInput(6, points);
    factory.update();
    factory.commit();
}
