// Point: a point object at the picked position.
var factory = qor.command.createFactory("point");
var picker = qor.ui.createPointPicker();
picker.bindResultPt(factory.getInput(0));
picker.bindFunc(factory, "update");
if (picker.waitForEvent())
    factory.commit();
else
    factory.cancel();
