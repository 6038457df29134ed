// PlanarSrf: planar surfaces bounded by the selected closed planar curves, curves inside others making
// holes; selected surfaces with open planar ends are capped into closed ones in their place.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("planarsrf");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
