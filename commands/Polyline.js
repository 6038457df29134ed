// Polyline: straight segments through the picked points.  Each pick fixes a segment; Enter ends the
// polyline, and picking the first point again closes it.
var factory = qor.command.createFactory("polyline");
var picker = qor.ui.createPointPicker();

while (true) {
    // The last input follows the mouse until it is picked.
    factory.createInput("point");
    var last = factory.numInputs - 1;
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(last));
    picker.bindFunc(factory, "update");
    // Done (its button or Enter) and Escape end the polyline; the segment to the mouse goes.
    if (!picker.waitForEvent() || picker.event == "done") {
        factory.removeLastInput();
        break;
    }
    if (last >= 3 && qor.vectorMath.pointsAreEqual(picker.pt, factory.getInput(0).getValue()))
        break;
}
if (factory.numInputs >= 2)
    factory.commit();
else
    factory.cancel();
