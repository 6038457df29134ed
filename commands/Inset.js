// Inset: the selected faces of a solid keep a border of the typed thickness and the part inside it is
// pushed into the body, or pulled out of it ("Outwards", where "Expand" puts the border outside the
// faces).  With nothing selected the user clicks faces until "Done", the page showing meanwhile, so that
// the options can be set first.  The options page sets the thickness (1 until one is typed, as the page
// shows), the direction, a separate height and a groove.
#include "include/PickObjects.js"
var objects = PickObjectsOf(function (picker) { picker.allowFaces(); });
var thickness = Option("InsetThickness");
if (typeof thickness != "number")
    thickness = 1;
// A border of 0 pushes the whole faces in (or out) by the height.
if (objects) {
    var factory = qor.command.createFactory("inset");
    factory.setInput(0, objects);
    factory.setInput(1, thickness);
    var direction = Option("InsetDirection");
    factory.setInput(2, typeof direction == "string" ? direction : "Inwards");
    factory.setInput(3, Option("InsetExpand") == true);
    var height = Option("InsetHeight");
    factory.setInput(4, typeof height == "number");
    if (typeof height == "number")
        factory.setInput(5, height);
    factory.setInput(6, Option("InsetGrooved") == true);
    var grooveWidth = Option("InsetGrooveWidth");
    factory.setInput(7, typeof grooveWidth == "number" ? grooveWidth : 0);
    factory.update();
    factory.commit();
    factory.cancel();
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
