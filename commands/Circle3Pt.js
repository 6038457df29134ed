// Circle3Pt: the circle through three picked points.
var factory = qor.command.createFactory("circle3pt");
var picker = qor.ui.createPointPicker();

function pick(index) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    return picker.waitForEvent();
}

if (pick(0) && pick(1) && pick(2))
    factory.commit();
factory.cancel();
