// BackgroundImage: places a picture as a background image on the rectangle dragged from a base point to the
// opposite corner, fitted to the picture's proportions.  A picture named by the option
// "BackgroundImageFileName" is placed without asking; otherwise the file dialog asks for one.  The corners,
// edge midpoints and centres of the other images are offered as snaps.
var factory = qor.command.createFactory("backgroundimage");
var fileName = Option("BackgroundImageFileName");
if (!fileName)
    fileName = factory.getOpenFileName();
if (fileName) {
    factory.setInput(0, fileName);
    var picker = qor.ui.createPointPicker();
    factory.addSnaps(picker);
    if (picker.waitForEvent()) {
        factory.setInput(1, picker.ptframe);
        picker.setBasePt(picker.pt);
        if (picker.waitForEvent()) {
            factory.setInput(2, picker.pt);
            factory.update();
            factory.commit();
        }
    }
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
