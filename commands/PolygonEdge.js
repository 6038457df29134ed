// PolygonEdge: a regular polygon from the two ends of one edge, on the left of the edge (on its right
// with Flip), with the number of sides from the options page.
var factory = qor.command.createFactory("polygonedge");
qor.ui.bindUIToInput("sides", "value", factory.getInput(2));
qor.ui.bindUIToInput("flip", "checked", factory.getInput(3));
var picker = qor.ui.createPointPicker();

picker.bindResultFrame(factory.getInput(0));
if (picker.waitForEvent()) {
    picker.clearBindings();
    picker.restrictToPlane(factory.getInput(0).getValue(), true);
    picker.bindResultPt(factory.getInput(1));
    picker.bindFunc(factory, "update");
    if (picker.waitForEvent())
        factory.commit();
}
factory.cancel();
