// BoundingBoxCenter: a point at the centre of the box around the selected objects, measured along the
// construction plane's axes.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("boundingboxcenter");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
