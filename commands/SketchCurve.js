// SketchCurve: draw a curve with the mouse held down; it is smoothed and fitted when the button is
// released, and closes by itself when it ends near its start.
var factory = qor.command.createFactory("sketchcurve");
var picker = qor.ui.createPointStreamPicker();

// Every point of the stroke becomes one picked-point input of the factory as it is drawn.
picker.bind(factory);
if (picker.waitForEvent() && factory.numInputs >= 2)
    factory.commit();
else
    factory.cancel();
