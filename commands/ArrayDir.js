// ArrayDir: copies the selected objects along a direction from a base point.  The page chooses how: by
// offset and count, by extent and count (the second point is the far end), or by offset and extent (a third
// point gives the extent; the count follows from the two distances).  The page's choices count also when
// changed while a point waits; the copies follow the mouse.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowTopLevelObjects();
});
if (objects) {
    var factory = qor.command.createFactory("arraydir");
    factory.setInput(0, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 2, false, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        picked = PickInto(picker, factory, 3, false, readOptions);
    }
    if (picked && mode() == "offset, extent")
        picked = PickInto(picker, factory, 4, false, readOptions);
    if (picked) {
        factory.update();
        factory.commit();
    }
    factory.cancel();
}

function readOptions() {
    factory.setInput(5, mode());
    var count = Option("ArrayDirNumItems");
    factory.setInput(1, typeof count == "number" ? count : 2);
}

function mode() {
    var mode = Option("ArrayDirMode");
    return typeof mode == "string" ? mode.toLowerCase() : "offset, count";
}
