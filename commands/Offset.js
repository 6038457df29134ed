// Offset: the selected surfaces and solids moved along their normals by the typed distance into new
// objects ("Flip" the other way); selected curves are offset in their plane towards a picked point, at the
// typed distance or, without one, through the point.  The options page sets the distance and the
// curve options.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("offset");
    factory.setInput(0, objects);
    var distance = qor.command.getOption("OffsetDistance");
    if (typeof distance == "number" && distance > 0)
        factory.setInput(1, distance);
    factory.setInput(3, qor.command.getOption("OffsetRound") == true ? "Round" : "Sharp");
    factory.setInput(4, qor.command.getOption("OffsetTrim") != false);
    factory.setInput(5, qor.command.getOption("OffsetFlip") == true);
    factory.setInput(6, qor.command.getOption("OffsetBothSides") == true);
    factory.setInput(7, qor.command.getOption("OffsetCapEnds") == true);
    var picked = true;
    if (factory.getCurvePlane() !== undefined) {
        var picker = qor.ui.createPointPicker();
        picked = picker.waitForEvent();
        if (picked)
            factory.setInput(2, picker.ptframe);
    }
    if (picked) {
        factory.update();
        factory.commit();
    }
    factory.cancel();
}
