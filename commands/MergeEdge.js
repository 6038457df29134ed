// MergeEdge: merges the selected edges (or all edges of the selected faces and polysurfaces) where two of
// them continue each other smoothly.
#include "include/PickObjects.js"
var objects = SelectedOrClicked(1, function (picker) {
    picker.allowEdgeCurves();
    picker.allowFaces();
    picker.allowBReps();
});
if (objects) {
    var factory = qor.command.createFactory("merge");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
