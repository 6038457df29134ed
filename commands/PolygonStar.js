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
    return picker.waitForEvent();
}

picker.bindResultFrame(factory.getInput(0));
if (picker.waitForEvent() && pick(1)) {
    pick(3);
    factory.commit();
}
factory.cancel();
