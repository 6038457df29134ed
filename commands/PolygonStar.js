// PolygonStar: a star from its centre and an outer tip, with the number of tips from the options page; a
// third pick sets the inner radius, Enter keeps the star's own.
var factory = qor.command.createFactory("polygonstar");
qor.ui.bindUIToInput("tips", "value", factory.getInput(2));
var picker = qor.ui.createPointPicker();

function pick(index) {
    picker.clearBindings();
    picker.restrictToPlane(factory.getInput(0).getValue(), true);
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    return waitForPick(picker);
}

picker.bindResultFrame(factory.getInput(0));
if (waitForPick(picker) && pick(1)) {
    pick(3);
    factory.commit();
}
factory.cancel();

// Committing a field of the options page also ends a wait, once its bound input has taken the value: wait
// again until a point is picked or the command is cancelled.
function waitForPick(picker) {
    while (picker.waitForEvent())
        if (picker.event == "finished" || picker.event == "delayed")
            return true;
    return false;
}
