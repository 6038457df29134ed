// The point picks of commands whose options page counts while a point waits: the transforms, the arrays
// and the commands that build from picked points.  While a point is picked the factory previews with the
// point under the mouse.  A change on the options page ends the wait with an event of its own: the
// command's readOptions takes the page's options into the factory, the preview follows, and the wait goes
// on, unless the command's enough() now answers that no more points are needed (a typed angle or factor).

// An option the page or an earlier run set; undefined when none did (getOption throws then).
function Option(name) {
    try {
        return qor.command.getOption(name);
    } catch (e) {
        return undefined;
    }
}

// A number option into the factory's input, or the input cleared when the option holds no number.
function SetNumberInput(factory, index, value) {
    if (typeof value == "number" && !isNaN(value))
        factory.setInput(index, value);
    else
        factory.clearInput(index);
}

// Picks a point into the factory's input, or the frame at it when asFrame: true once it is picked or once
// enough (when given) answers true, false when the command is cancelled.
function PickInto(picker, factory, index, asFrame, readOptions, enough) {
    picker.clearBindings();
    if (asFrame)
        picker.bindResultFrame(factory.getInput(index));
    else
        picker.bindResultPt(factory.getInput(index));
    picker.bindFunc(factory, "update");
    while (picker.waitForEvent()) {
        if (picker.event == "finished") {
            factory.setInput(index, asFrame ? picker.ptframe : picker.pt);
            return true;
        }
        if (picker.event == "delayed")
            return true;
        readOptions();
        factory.update();
        if (enough && enough())
            return true;
    }
    return false;
}

// The two reference points from input `first` on, unless a typed value (typed answers whether there is
// one) makes them needless, also once the first is picked.
function PickReferences(picker, factory, first, readOptions, typed) {
    return typed() ||
           (PickInto(picker, factory, first, false, readOptions, typed) &&
            (typed() || PickInto(picker, factory, first + 1, false, readOptions, typed)));
}

// The picks are over: the factory commits when they all came, or leaves nothing behind when cancelled.
function Finish(factory, picked) {
    if (picked) {
        factory.commit();
        ReportNotTransformed(factory.numNotTransformed);
    } else {
        factory.cancel();
    }
}

// Meshes and construction lines have no transformed form: they stay as they were, and the command bar says
// how many there were; with every object transformed it shows no such note.
function ReportNotTransformed(count) {
    var bar = qor.ui.commandBar;
    if (bar)
        bar.ShowNote(count == 0 ? "" : count == 1 ? "1 object could not be transformed"
                                                  : count + " objects could not be transformed");
}
