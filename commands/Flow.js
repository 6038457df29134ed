// Flow: deforms the selected objects from a base object onto a target object.  The last two objects
// selected are the base and the target: two curves (along the target, stretched to its length with
// "Stretch"), two faces (onto the target face), or a face and a B-rep with "Projective" (onto the B-rep
// along the base face's normals).  "Rigid" only moves and turns each object to where its centre goes.
var selected = qor.geometryDatabase.getSelectedObjects();
if (selected.length >= 3) {
    var objects = qor.geometryDatabase.createObjectList();
    for (var i = 0; i < selected.length - 2; ++i)
        objects.addObject(selected.item(i));
    var factory = qor.command.createFactory("flow");
    factory.setInput(0, objects);
    factory.setInput(1, selected.item(selected.length - 2));
    factory.setInput(2, selected.item(selected.length - 1));
    factory.setInput(3, qor.command.getOption("FlowDeleteInputs") == true);
    factory.setInput(4, qor.command.getOption("FlowStretch") == true);
    factory.setInput(5, qor.command.getOption("FlowRigid") == true);
    factory.setInput(10, qor.command.getOption("FlowFlipNormal") == true);
    factory.setInput(11, qor.command.getOption("FlowProjective") == true);
    factory.setInput(12, qor.command.getOption("FlowStraight") == true);
    factory.update();
    factory.commit();
    factory.cancel();
}
