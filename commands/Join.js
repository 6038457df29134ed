// Join: chains the selected curves that touch end to end into joined curves, and sews the selected open
// surfaces and polysurfaces together along their naked edges.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("join");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
