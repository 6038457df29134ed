// Line: a straight line from a start point to an end point.  "Both sides" on the options page makes the
// start point the middle of the line.
var factory = qor.command.createFactory("line");
qor.ui.bindUIToInput("bothSides", "checked", factory.getInput(2));
var picker = qor.ui.createPointPicker();

// Picks one point into the factory input, previewing the factory while the mouse moves.
function pick(index) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    return picker.waitForEvent();
}

if (pick(0) && pick(1))
    factory.commit();
else
    factory.cancel();
