// ArcTangent: an arc of the circle tangent to two picked curves and a third curve or point, between the
// tangent points on the side of the last pick.  Enter after the third pick keeps the whole circle.
var factory = qor.command.createFactory("arctangent");
qor.ui.bindUIToInput("isRadius", "value", factory.getInput(0));
qor.ui.bindUIToInput("radius", "value", factory.getInput(4));
var picker = qor.ui.createPointPicker();

function pick(index) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    return waitForPick(picker);
}

if (pick(1) && pick(2) && pick(3)) {
    pick(5);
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
