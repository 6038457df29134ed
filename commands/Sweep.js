// Sweep: the curves selected when the command starts (or else clicked until "Done") are the rails (one rail,
// two rails, or three and more each swept alone); the curves then picked (until "Done") are the profiles.
// The options page sets how the profiles turn along one rail, pointed ends, the height between two rails,
// the caps and how the profiles are made compatible.
#include "include/PickObjects.js"
var rails = FirstObjects("RailPicking", "ProfilePicking", AllowCurves);
if (rails) {
    var profiles = PickObjectsOf(AllowCurves, "ProfilePicking");
    if (profiles) {
        var factory = qor.command.createFactory("sweep");
        factory.setInput(0, profiles);
        factory.setInput(1, rails);
        var twist = Option("SweepTwist");
        factory.setInput(5, typeof twist == "string" ? twist : "freeform");
        var pointy = Option("SweepPointyEnds");
        if (typeof pointy == "string")
            factory.setInput(4, pointy);
        factory.setInput(6, Option("SweepMaintainHeight") != false);
        factory.setInput(8, Option("SweepMaintainTangent") == true);
        // Caps apply only to open rails with closed planar profiles, which the factory tells.
        if (factory.showCapEnds)
            factory.setInput(7, Option("SweepCapEnds") == true);
        var synch = Option("SweepSynchType");
        if (typeof synch == "string")
            factory.setInput(10, synch);
        var points = Option("SweepNumPoints");
        if (typeof points == "number")
            factory.setInput(11, points);
        factory.update();
        factory.commit();
        factory.cancel();
    }
}

// The rails and the profiles: standalone curves or edges.
function AllowCurves(picker) {
    picker.allowCurves();
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
