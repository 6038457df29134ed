// ArrayCircular: copies the selected objects about the construction plane's normal through a picked centre.
// The page gives the number of items (the originals among them), the angle, whether it is the total angle
// (fill) or the angle between neighbours (step), and the steps along and away from the axis; changed while
// the centre waits, they count at once.  The copies follow the mouse.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowTopLevelObjects();
});
if (objects) {
    var factory = qor.command.createFactory("arraycircular");
    factory.setInput(0, objects);
    readOptions();
    if (PickInto(qor.ui.createPointPicker(), factory, 1, true, readOptions)) {
        factory.update();
        factory.commit();
    }
    factory.cancel();
}

function readOptions() {
    factory.setInput(2, OptionOr("ArrayCircularNumItems", "number", 4));
    factory.setInput(3, OptionOr("ArrayCircularAngle", "number", 360));
    factory.setInput(6, OptionOr("ArrayCircularAngleMode", "string", "fill"));
    factory.setInput(4, OptionOr("ArrayCircularVerticalStep", "number", 0));
    factory.setInput(5, OptionOr("ArrayCircularRadialStep", "number", 0));
}

function OptionOr(name, type, fallback) {
    var value = Option(name);
    return typeof value == type ? value : fallback;
}
