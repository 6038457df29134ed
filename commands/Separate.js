// Separate: splits the selected curves into their segments and polysurfaces into their faces; selected
// faces are cut out of their polysurfaces, the faces left over staying together.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("separate");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
