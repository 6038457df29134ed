// ArcCenter: an arc about the picked centre from the start point to the end point, running the way the
// cursor went round; the angle or the arc length can be typed on the options page, and "Elliptical" makes
// an elliptical arc through the end point.
var factory = qor.command.createFactory("arccenter");
qor.ui.bindUIToInput("angle", "value", factory.getInput(3));
qor.ui.bindUIToInput("elliptical", "checked", factory.getInput(4));
var picker = qor.ui.createPointPicker();

picker.bindResultFrame(factory.getInput(0));
if (picker.waitForEvent()) {
    picker.clearBindings();
    picker.restrictToPlane(factory.getInput(0).getValue(), true);
    picker.bindResultPt(factory.getInput(1));
    picker.bindFunc(factory, "update");
    if (picker.waitForEvent()) {
        picker.clearBindings();
        picker.bindResultPt(factory.getInput(2));
        picker.bindFunc(factory, "update");
        if (picker.waitForEvent())
            factory.commit();
    }
}
factory.cancel();
