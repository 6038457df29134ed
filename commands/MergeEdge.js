// MergeEdge: merges the selected edges (or all edges of the selected faces and polysurfaces) where two of
// them continue each other smoothly.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("merge");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
