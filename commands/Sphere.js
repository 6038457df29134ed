// Sphere: from its centre and a point on it, or the radius (or diameter) typed on the options page.
var factory = qor.command.createFactory("sphere");
qor.ui.bindUIToInput("isRadius", "checked", factory.getInput(0));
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
