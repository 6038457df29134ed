// ExplodeMove: pushes the selected objects away from the centre of their box by the factor on the page; a
// single solid or surface is first taken apart into its faces.
#include "include/PickObjects.js"
var objects = PickObjects();
if (objects) {
    var factory = qor.command.createFactory("explodemove");
    factory.setInput(0, objects);
    var factor = Option("ExplodeMoveFactor");
    factory.setInput(1, typeof factor == "number" ? factor : 1.5);
    factory.update();
    factory.commit();
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
