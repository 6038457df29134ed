// ShrinkTrimmedSrf: shrinks the underlying surfaces of the selected surfaces and polysurfaces to their trims.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("shrinktrimmedsrf");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
}
