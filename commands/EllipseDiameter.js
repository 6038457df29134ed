// EllipseDiameter: from both ends of its first axis and a point that sets the second radius.
var factory = qor.command.createFactory("ellipsediameter");
var picker = qor.ui.createPointPicker();

function pick(index) {
    picker.clearBindings();
    picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    return picker.waitForEvent();
}

if (pick(0) && pick(1) && pick(2))
    factory.commit();
else
    factory.cancel();
