// Arc3Pt: an arc through three picked points: start, end and a point on the arc, or in the order the
// options page chooses.
var factory = qor.command.createFactory("arc3pt");
qor.ui.bindUIToInput("style", "value", factory.getInput(3));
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
