// RectCenter: from its centre to a corner, with the width, the height and rounded corners from
// the options page.  While the corner is picked, the square on a typed side is offered as a snap.
var factory = qor.command.createFactory("rectcenter");
qor.ui.bindUIToInput("width", "value", factory.getInput(2));
qor.ui.bindUIToInput("height", "value", factory.getInput(3));
qor.ui.bindUIToInput("rounded", "checked", factory.getInput(4));
var picker = qor.ui.createPointPicker();

picker.bindResultFrame(factory.getInput(0));
if (picker.waitForEvent()) {
    picker.clearBindings();
    picker.addSnapFunc(factory, "squareSnap");
    picker.bindResultPt(factory.getInput(1));
    picker.bindFunc(factory, "update");
    if (picker.waitForEvent()) {
        // The corner radius is picked last when the corners are rounded.
        picker.clearSnapFuncs();
        picker.clearBindings();
        picker.bindResultPt(factory.getInput(5));
        picker.bindFunc(factory, "update");
        if (!factory.getInput(4).getValue() || picker.waitForEvent())
            factory.commit();
    }
}
factory.cancel();
