// Blend: a smooth curve between the nearest ends of the two selected curves (or the ends nearer the clicks
// that picked them), with the continuity and bulge of the options page.
var objects = qor.geometryDatabase.getSelectedObjects();
if (objects.length > 0) {
    var factory = qor.command.createFactory("blend");
    factory.setInput(0, objects);
    var continuity = Option("BlendContinuity");
    factory.setInput(2, typeof continuity == "string" ? continuity : "G2");
    var bulge = Option("BlendBulge");
    factory.setInput(3, typeof bulge == "number" ? bulge : 1);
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
