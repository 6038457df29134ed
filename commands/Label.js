// Label: a point carrying the text typed on the options page.
var factory = qor.command.createFactory("label");
qor.ui.bindUIToInput("label", "value", factory.getInput(1));
var picker = qor.ui.createPointPicker();
picker.bindResultPt(factory.getInput(0));
picker.bindFunc(factory, "update");
if (waitForPick(picker))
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
