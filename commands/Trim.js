// Trim: the objects selected when the command starts are the cutting objects; the objects then selected
// are cut into fragments, and the fragments then selected are deleted (or kept, as the page says).  Picking
// no fragment splits every trimmed object into its fragments.
var cutters = qor.geometryDatabase.getSelectedObjects();
if (cutters.length > 0) {
    var picker = qor.ui.createPointPicker();
    if (picker.waitForEvent()) {
        var factory = qor.command.createFactory("trim");
        factory.setInput(0, qor.geometryDatabase.getSelectedObjects());
        factory.setInput(1, cutters);
        factory.setInput(3, Option("TrimKeep") == true ? "keep" : "delete");
        factory.setInput(4, Option("TrimExtendLines") != false);
        factory.setInput(5, Option("TrimApparentIntersections") != false);
        factory.setInput(7, Option("TrimDeleteCutters") == true);
        factory.setInput(8, Option("TrimKeepAllJoined") == true);
        // Edges named among the objects make no fragments; they are split when the result is made.
        var cut = factory.generateFragments();
        if (!cut || picker.waitForEvent()) {
            factory.setInput(2, cut ? qor.geometryDatabase.getSelectedObjects()
                                    : qor.geometryDatabase.createObjectList());
            factory.finishedPickingFragments();
            factory.update();
            factory.commit();
        } else {
            factory.cancel();
        }
    }
}

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}
