// RailRevolve: the first selected curve (the profile) swung around an axis picked from its start to its end,
// along the second selected curve (the rail); with nothing selected the profile and then the rail are
// clicked.  "Cap ends" on the options page closes planar open ends.
#include "include/PickObjects.js"
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length == 0)
    objects = PickProfileAndRail();
else
    ShowPagePart("PointPicking", true);
if (objects && objects.length == 2) {
    var factory = qor.command.createFactory("railrevolve");
    factory.setInput(0, objects.item(0));
    factory.setInput(1, objects.item(1));
    factory.setInput(4, Option("RailRevolveCapEnds") == true);
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        factory.setInput(2, picker.pt);
        picker.setBasePt(picker.pt);
        if (picker.waitForEvent()) {
            factory.setInput(3, picker.pt);
            factory.update();
            factory.commit();
        }
    }
    factory.cancel();
}

// The profile and then the rail, one curve clicked for each; null when either pick is cancelled.
function PickProfileAndRail() {
    var oneCurve = function (picker) {
        picker.allowCurves();
        picker.max = 1;
    };
    var profile = PickObjectsOf(oneCurve, "ProfilePicking");
    if (!profile)
        return null;
    // Locked, the profile stays selected while the rail's pick clears the selection.
    profile.lockSelection();
    var rail = PickObjectsOf(oneCurve, "RailPicking");
    if (!rail)
        return null;
    profile.addObject(rail.item(0));
    return profile;
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
