// RailRevolve: the first selected curve (the profile) swung around an axis picked from its start to its end,
// along the second selected curve (the rail); with nothing selected the profile and then the rail are
// clicked.  "Cap ends" on the options page closes planar open ends, also when chosen while a point of the
// axis waits.
#include "include/PickObjects.js"
#include "include/TransformPicks.js"
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length == 0)
    objects = PickProfileAndRail();
else
    ShowPagePart("PointPicking", true);
if (objects && objects.length == 2) {
    var factory = qor.command.createFactory("railrevolve");
    factory.setInput(0, objects.item(0));
    factory.setInput(1, objects.item(1));
    readOptions();
    var picker = qor.ui.createPointPicker();
    var picked = PickInto(picker, factory, 2, false, readOptions);
    if (picked) {
        picker.setBasePt(picker.pt);
        picked = PickInto(picker, factory, 3, false, readOptions);
    }
    if (picked) {
        factory.update();
        factory.commit();
    }
    factory.cancel();
}

function readOptions() {
    factory.setInput(4, Option("RailRevolveCapEnds") == true);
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
