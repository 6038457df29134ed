// Line: a straight line from a start point to an end point.  "Both sides" on the options page makes the
// start point the middle of the line.
var factory = qor.command.createFactory("line");
qor.ui.bindUIToInput("bothSides", "value", factory.getInput(2));
var picker = qor.ui.createPointPicker();

// Picks one point into the factory input, previewing the factory while the mouse moves.
function pick(index) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    return waitForPick(picker);
}

if (pick(0) && pick(1))
    factory.commit();
else
    factory.cancel();

// Committing a field of the options page also ends a wait, once its bound input has taken the value: wait
// again until a point is picked or the command is cancelled.
function waitForPick(picker) {
    while (picker.waitForEvent())
        if (picker.event == "finished" || picker.event == "delayed")
            return true;
    return false;
}
