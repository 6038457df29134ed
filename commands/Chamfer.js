// Chamfer: bevels the selected edges of solids and polysurfaces.  Distance B lies on the faces picked, or
// on the first face of picked edges; distance A on the others.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("chamfer");
    factory.setInput(0, objects);
    factory.setInput(1, qor.command.getOption("ChamferStraightCorners") == true);
    var a = qor.command.getOption("ChamferDistA");
    var b = qor.command.getOption("ChamferDistB");
    factory.setInput(3, typeof a == "number" ? a : 1);
    factory.setInput(4, typeof b == "number" ? b : 1);
    // One curve: its corners are offered as points to pick; without an object picker yet, finishing the
    // picking at once takes every corner.
    if (objects.length == 1 && factory.doingCurves && factory.numVertices > 0) {
        factory.generateVertices();
        factory.finishedPickingVertices();
    }
    factory.update();
    factory.commit();
}
