// SketchCurve: draw a curve with the mouse held down; it is smoothed and fitted when the button is
// released, and closes by itself when it ends near its start.
var factory = qor.command.createFactory("sketchcurve");
var picker = qor.ui.createPointStreamPicker();

// Every sampled position becomes one picked-point input.
picker.bindFunc(function (pickedPoint) {
    factory.createInput("point");
    factory.setInput(factory.numInputs - 1, pickedPoint);
});
if (picker.waitForEvent() && factory.numInputs >= 2)
    factory.commit();
else
    factory.cancel();
