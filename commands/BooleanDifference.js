// BooleanDifference: the objects selected when the command starts (or else clicked until "Done") are the
// bases; the objects then picked (until "Done") are cut out of them.  Closed planar curves among the cutters cut as solids extruded
// through the bases, open ones and lines as surfaces.  The options page keeps the cutting objects.
#include "include/PickObjects.js"
var bases = FirstObjects("BasePicking", "CutterPicking", AllowOperands);
if (bases) {
    var others = PickObjectsOf(AllowOperands, "CutterPicking");
    if (others) {
        var factory = qor.command.createFactory("booleandifference");
        factory.setInput(0, bases);
        factory.setInput(1, others);
        factory.setInput(2, Option("BooleanKeepCutters") == true);
        factory.update();
        factory.commit();
        factory.cancel();
    }
}

// The solids, faces and curves a boolean takes.
function AllowOperands(picker) {
    picker.allowBReps();
    picker.allowFaces();
    picker.allowStandaloneCurves();
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
