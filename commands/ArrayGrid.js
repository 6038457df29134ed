// ArrayGrid: copies the selected objects on a grid.  The cell is drawn like a box: its first corner, the
// opposite corner of its base, and, when the page asks for more than one layer, a point at its height.  The
// numbers of copies along the cell's sides come from the page.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowTopLevelObjects();
});
if (objects) {
    var factory = qor.command.createFactory("arraygrid");
    factory.setInput(9, objects);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(0, picker.ptframe);
        picker.setBasePt(picker.pt);
        if (picker.waitForEvent()) {
            factory.setInput(1, picker.pt);
            var layers = TakeCounts();
            factory.update();
            var done = true;
            if (layers > 1) {
                // The layers' spacing is measured along the cell's axis, as a box's height is: the pick keeps
                // to that line, or a point on the construction plane of a 3D view would give the cell none.
                // A cell without a base rectangle (two clicks on one point) has no axis.
                var cell = factory.rectFrame;
                if (cell)
                    picker.restrictToLinePtDir(factory.extrusionBasePt, cell.zaxis, true);
                done = picker.waitForEvent();
                if (done) {
                    factory.setInput(5, picker.pt);
                    factory.update();
                }
            }
            if (done)
                factory.commit();
        }
    }
    factory.cancel();
}

// The counts as the page shows them once the cell's base is picked (they may be typed meanwhile), 1 where
// none was given; the number of layers.
function TakeCounts() {
    var counts = ["ArrayGridNumX", "ArrayGridNumY", "ArrayGridNumZ"];
    var count = 1;
    for (var i = 0; i < counts.length; ++i) {
        count = Option(counts[i]);
        if (typeof count != "number")
            count = 1;
        factory.setInput(6 + i, count);
    }
    return count;
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
