// Curve: a smooth curve with the picked points as its control points.  Holding Shift while picking makes a
// sharp corner at that point; picking the first point again closes the curve, and Enter ends it.
var factory = qor.command.createFactory("curve");
var picker = qor.ui.createPointPicker();

while (true) {
    factory.createInput("point");
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(factory.numInputs - 1));
    picker.bindFunc(factory, "update");
    // Done (its button or Enter) and Escape end the curve: the point that followed the mouse goes,
    // and the preview is made again without it before it is committed.
    if (!picker.waitForEvent() || picker.event == "done") {
        factory.removeLastInput();
        factory.update();
        break;
    }
    if (picker.shiftDown) {
        factory.createInput("bool");
        factory.setInput(factory.numInputs - 1, true);
    }
}
if (factory.numInputs >= 2)
    factory.commit();
else
    factory.cancel();
