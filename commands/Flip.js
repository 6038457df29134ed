// Flip: reverses the direction of the selected curves and the normals of the selected open surfaces.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("flip");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
