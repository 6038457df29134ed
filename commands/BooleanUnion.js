// BooleanUnion: joins the selected solids, surfaces and picked faces into one.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("booleanunion");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
    factory.cancel();
}
