// CircleDiameter: from both ends of a diameter; "Vertical" stands it upright.
var factory = qor.command.createFactory("circlediameter");
qor.ui.bindUIToInput("vertical", "checked", factory.getInput(2));
var picker = qor.ui.createPointPicker();

picker.bindResultFrame(factory.getInput(0));
if (picker.waitForEvent()) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(1));
    picker.bindFunc(factory, "update");
    if (picker.waitForEvent())
        factory.commit();
}
factory.cancel();
