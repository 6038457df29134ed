// ArrayGrid: copies the selected objects on a grid.  The cell is drawn like a box: its first corner, the
// opposite corner of its base, and, when the page asks for more than one layer, a point at its height.  The
// numbers of copies along the cell's sides come from the page, also when changed while a point waits; the
// cell and the copies follow the mouse.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowTopLevelObjects();
});
if (objects) {
    var factory = qor.command.createFactory("arraygrid");
    factory.setInput(9, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 0, true, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        picked = PickInto(picker, factory, 1, false, readOptions);
    }
    // The number of layers is read once the base is drawn, so that a change made meanwhile counts.
    if (picked && count("ArrayGridNumZ") > 1) {
        // The layers' spacing is measured along the cell's axis, as a box's height is: the pick keeps to that
        // line, or a point on the construction plane of a 3D view would give the cell none.  A cell without a
        // base rectangle (two clicks on one point) has no axis.
        factory.update();
        var cell = factory.rectFrame;
        if (cell)
            picker.restrictToLinePtDir(factory.extrusionBasePt, cell.zaxis, true);
        picked = PickInto(picker, factory, 5, false, readOptions);
    }
    if (picked) {
        factory.update();
        factory.commit();
    }
    factory.cancel();
}

// The counts as the page shows them now, 1 where none was given.
function readOptions() {
    factory.setInput(6, count("ArrayGridNumX"));
    factory.setInput(7, count("ArrayGridNumY"));
    factory.setInput(8, count("ArrayGridNumZ"));
}

// A count the page or an earlier run set, 1 when none did.
function count(name) {
    var value = Option(name);
    return typeof value == "number" ? value : 1;
}
