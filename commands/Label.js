// Label: a point carrying the text typed on the options page.
var factory = qor.command.createFactory("label");
qor.ui.bindUIToInput("label", "value", factory.getInput(1));
var picker = qor.ui.createPointPicker();
picker.bindResultPt(factory.getInput(0));
picker.bindFunc(factory, "update");
if (picker.waitForEvent())
    factory.commit();
else
    factory.cancel();
