// BooleanIntersection: the objects selected when the command starts (or else clicked until "Done") are the
// bases; the objects then picked (until "Done") are the intersectors, and what each base shares with each
// intersector is kept.  The options page unites each set first, giving one result.
#include "include/PickObjects.js"
var bases = FirstObjects("BasePicking", "IntersectorPicking", AllowOperands);
if (bases) {
    var others = PickObjectsOf(AllowOperands, "IntersectorPicking");
    if (others) {
        var factory = qor.command.createFactory("booleanintersection");
        factory.setInput(0, bases);
        factory.setInput(1, others);
        factory.setInput(2, Option("BooleanUnionSets") == true);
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
