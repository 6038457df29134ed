// Align: lines the selected objects up with a line through a picked point: their tops, bottoms, left or
// right sides or centres, each by its own box or, with "Move as group", all by the box around them.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("align");
    factory.setInput(0, objects);
    var mode = qor.command.getOption("AlignMode");
    factory.setInput(2, typeof mode == "string" ? mode : "HorizontalCenter");
    factory.setInput(3, qor.command.getOption("AlignMoveAsGroup") == true);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(1, picker.ptframe);
        factory.update();
        factory.commit();
    }
}
