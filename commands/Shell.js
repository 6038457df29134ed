// Shell: the selected solids hollowed into a wall of the typed thickness; selected faces of a solid are
// removed to leave openings.  With nothing selected the user clicks solids or faces until "Done", the page
// showing meanwhile, so that the thickness can be typed first.  The options page sets the thickness (1 until
// one is typed, as the page shows) and whether the wall grows inward, outward ("Flip") or half each way
// ("Centerline").
#include "include/PickObjects.js"
var objects = PickObjectsOf(function (picker) {
    picker.allowBReps();
    picker.allowFaces();
});
var thickness = Option("ShellThickness");
if (typeof thickness != "number")
    thickness = 1;
// A wall of no thickness makes nothing, which the failed calculation tells.
if (objects) {
    var factory = qor.command.createFactory("shell");
    factory.setInput(0, objects);
    factory.setInput(1, thickness);
    var direction = Option("ShellDirection");
    factory.setInput(2, typeof direction == "string" ? direction : "Inward");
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
