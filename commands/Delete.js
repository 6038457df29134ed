// Delete: removes the selected objects; selected control points, faces and naked edges are taken out of
// their curves and polysurfaces, which are repaired from what is left.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("delete");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
