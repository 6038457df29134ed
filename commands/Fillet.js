// Fillet: rounds the selected edges of solids and polysurfaces (picked edges, the edges of picked faces, or
// every edge of a picked solid) by the radius on the options page.  "Shape" chooses constant-distance
// rounds or blend sections of continuity G1 to G3.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("fillet");
    factory.setInput(0, objects);
    factory.setInput(1, qor.command.getOption("FilletStraightCorners") == true);
    var radius = qor.command.getOption("FilletRadius");
    factory.setInput(3, typeof radius == "number" ? radius : 1);
    var shape = qor.command.getOption("FilletShape");
    if (typeof shape == "string" && shape.length > 0)
        factory.setInput(4, shape);
    var bulge = qor.command.getOption("FilletBlendScale");
    if (typeof bulge == "number")
        factory.setInput(5, bulge);
    // One curve: its corners are offered as points to pick; without an object picker yet, finishing the
    // picking at once takes every corner.
    if (objects.length == 1 && factory.doingCurves && factory.numVertices > 0) {
        factory.generateVertices();
        factory.finishedPickingVertices();
    }
    factory.update();
    factory.commit();
}
