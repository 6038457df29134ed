// BooleanMerge: fuses the selected objects into one body whose pieces meet along their intersections;
// selected curves split the surfaces they are extruded through.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("booleanmerge");
    factory.setInput(0, objects);
    factory.update();
    factory.commit();
    factory.cancel();
}
