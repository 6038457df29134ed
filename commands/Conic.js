// Conic: from its start and end points and the apex where its end tangents meet, then either the rho on
// the options page or a point it passes through.  The apex snaps to where the tangents at curves picked
// for the start and end meet, and the last pick stays in the plane of the first three points.
var factory = qor.command.createFactory("conic");
var picker = qor.ui.createPointPicker();

// The last pick also ends when the rho is committed on the options page; the others wait for a point.
function pick(index) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    if (index == 3)
        return picker.waitForEvent();
    while (picker.waitForEvent())
        if (picker.event == "finished" || picker.event == "delayed")
            return true;
    return false;
}

if (pick(0) && pick(1)) {
    factory.setTanTanSnapPt(picker);
    if (pick(2)) {
        factory.setPlane(picker);
        qor.ui.bindUIToInput("rho", "value", factory.getInput(4));
        // Escape there makes no conic.
        if (pick(3)) {
            factory.update();
            factory.commit();
        }
    }
}
factory.cancel();
