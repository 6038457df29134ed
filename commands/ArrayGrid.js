// ArrayGrid: copies the selected objects on a grid.  The cell is drawn like a box: its first corner, the
// opposite corner of its base, and, when the page asks for more than one layer, a point at its height.  The
// numbers of copies along the cell's sides come from the page.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("arraygrid");
    factory.setInput(9, objects);
    var counts = ["ArrayGridNumX", "ArrayGridNumY", "ArrayGridNumZ"];
    for (var i = 0; i < counts.length; ++i) {
        var count = Option(counts[i]);
        factory.setInput(6 + i, typeof count == "number" ? count : 1);
    }
    var layers = Option("ArrayGridNumZ");
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(0, picker.ptframe);
        picker.setBasePt(picker.pt);
        if (picker.waitForEvent()) {
            factory.setInput(1, picker.pt);
            factory.update();
            var done = true;
            if (typeof layers == "number" && layers > 1) {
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

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
