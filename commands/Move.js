// Move: moves the selected objects from a base point to a second point.  The page's "Make copies" keeps
// the originals; its "Distance from edge" puts the base point that far from a straight edge that the second
// point snaps to, square to the edge within the construction plane, instead of onto the second point.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("move");
    factory.setInput(0, objects);
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 1, false, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        // The distance from an edge is measured in the construction plane the base point was picked in.
        factory.setInput(5, picker.cplane);
        picked = PickInto(picker, factory, 2, false, readOptions);
    }
    Finish(factory, picked);
}

function readOptions() {
    factory.setInput(3, Option("MoveMakeCopies") == true);
    SetNumberInput(factory, 4, Option("MoveDistanceFromEdge"));
}
