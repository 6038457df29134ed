// AddPoint: a control point added where the pick lands: on a shown control polygon a new edit point, on a
// curve a new knot; "Is corner" on the options page makes it a sharp corner.
var factory = qor.command.createFactory("addpoint");
factory.setInput(0, Option("AddPointCorner") == true);
var picker = qor.ui.createPointPicker();
factory.setSnapFunc(picker);
if (picker.waitForEvent()) {
    factory.update();
    factory.commit();
}
factory.cancel();

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
