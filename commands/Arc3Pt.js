// Arc3Pt: an arc through three picked points: start, end and a point on the arc, or in the order the
// options page chooses.
var factory = qor.command.createFactory("arc3pt");
qor.ui.bindUIToInput("style", "value", factory.getInput(3));
var picker = qor.ui.createPointPicker();

function pick(index) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    return waitForPick(picker);
}

if (pick(0) && pick(1) && pick(2))
    factory.commit();
factory.cancel();

// Committing a field of the options page also ends a wait, once its bound input has taken the value: wait
// again until a point is picked or the command is cancelled.
function waitForPick(picker) {
    while (picker.waitForEvent())
        if (picker.event == "finished" || picker.event == "delayed")
            return true;
    return false;
}
