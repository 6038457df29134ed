// Circle: from its centre and a point on it, or the radius (or diameter) typed on the options page.
// "Vertical" stands the circle upright through the picked point.
var factory = qor.command.createFactory("circle");
qor.ui.bindUIToInput("isRadius", "checked", factory.getInput(0));
qor.ui.bindUIToInput("vertical", "checked", factory.getInput(4));
var picker = qor.ui.createPointPicker();

picker.bindResultFrame(factory.getInput(1));
if (picker.waitForEvent()) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(2));
    picker.bindFunc(factory, "update");
    if (picker.waitForEvent())
        factory.commit();
}
factory.cancel();
