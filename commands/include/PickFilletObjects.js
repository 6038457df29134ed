// Needs include/PickObjects.js before it.
// The page shows the prompt of each picking ("ObjectPicking", "CornerPicking") with one "Done" ("Picking").

// What a fillet or chamfer works on: the objects selected when the command starts are taken at once; with
// none the user clicks edges, faces, solids or curves until the page's "Done", shown meanwhile (a first click
// on a solid takes it whole, a further click on it the edge or face under the cursor).  Null when cancelled.
function PickFilletObjects() {
    var selected = qor.geometryDatabase.getSelectedObjects();
    if (selected.length > 0)
        return selected;
    ShowPickingDone(true);
    var picked = PickObjectsOf(function (picker) {
        picker.allowBReps();
        picker.allowFaces();
        picker.allowEdgeCurves();
        picker.allowStandaloneCurves();
    });
    // Hidden again, it cannot be taken for the corner picking's "Done".
    ShowPickingDone(false);
    return picked;
}

// One curve's corners show as points to click; "Done" treats the clicked ones, or every corner when none
// was clicked.  False when the picking was cancelled.
function PickCorners(factory) {
    factory.generateVertices();
    qor.ui.beginUIUpdate();
    qor.ui.showUI("CornerPicking");
    qor.ui.endUIUpdate();
    ShowPickingDone(true);
    var picker = qor.ui.createObjectPicker();
    picker.allowPointObjects();
    while (picker.waitForEvent()) {
        if (picker.event == "done") {
            factory.finishedPickingVertices();
            return true;
        }
    }
    return false;
}

// Runs the factory on the objects, through the corner picking when they are one curve with corners, with
// the page's options as it shows them then (readOptions takes them in: they may change while the corners
// wait); a cancelled corner picking leaves everything as it was.
function CommitFillet(factory, objects, readOptions) {
    var picking = objects.length == 1 && factory.doingCurves && factory.numVertices > 0;
    if (!picking || PickCorners(factory)) {
        readOptions();
        factory.update();
        factory.commit();
    } else {
        factory.cancel();
    }
}
