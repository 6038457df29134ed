// Text: the typed text as outline curves, surfaces or solids in the chosen font, starting at a picked base
// point on the construction plane; the options page sets the font, style, height, thickness and alignment.
function option(name, fallback) {
    var value = Option(name);
    return typeof value == typeof fallback ? value : fallback;
}
var factory = qor.command.createFactory("text");
var picker = qor.ui.createPointPicker();
// The text may be typed on the page while the command waits: a base point picked before there is any text
// is not taken, and the wait goes on.
var placed = false;
while (!placed && picker.waitForEvent())
    placed = (picker.event == "finished" || picker.event == "delayed") && option("TextText", "").length > 0;
if (placed) {
    factory.setInput(0, picker.ptframe);
    factory.setInput(1, option("TextText", ""));
    factory.setInput(2, option("TextFont", "DejaVu Sans"));
    factory.setInput(3, option("TextBold", false));
    factory.setInput(4, option("TextItalic", false));
    factory.setInput(5, option("TextType", "Solids"));
    factory.setInput(6, option("TextHeight", 10));
    factory.setInput(7, option("TextExtrusion", 1));
    factory.setInput(9, option("TextStyle", ""));
    factory.setInput(10, option("TextAlign", "Left"));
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
