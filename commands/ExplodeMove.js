// ExplodeMove: pushes the selected objects away from the centre of their box by the factor on the page; a
// single solid or surface is first taken apart into its faces.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("explodemove");
    factory.setInput(0, objects);
    var factor = Option("ExplodeMoveFactor");
    factory.setInput(1, typeof factor == "number" ? factor : 1.5);
    factory.update();
    Finish(factory, true);
}
