// Needs include/PickObjects.js, include/PageLists.js and include/PointsOnCurves.js before it, and the
// command's Option.
// A blend surface before "Done": the rails along the two edge chains show, a click on one and then on the
// other ties those two points (a sync pair, the factory's input 4), the page lists the pairs
// ("BlendSyncPoints": each the two points, on the first rail first) with a Remove each, and its planar
// sections direction (input 5) is typed there or picked by two points ("pickDirection").  The blend is
// recalculated with every change, and with the page's other options (readOptions takes them in).  False
// when cancelled.
function EditBlendSurface(factory, readOptions) {
    var rails = ItemsOf(factory.getRails());
    var pairs = [];
    WritePageList("BlendSyncPoints", pairs);
    ShowPagePart("SurfaceBlend", true);
    ShowPickingDone(true);
    for (;;) {
        readOptions();
        SetSyncPoints(factory, pairs);
        SetPlanarSectionsDirection(factory);
        factory.update();
        var picker = qor.ui.createPointPicker();
        // No line from the last picked point: a pair starts here.
        picker.disableBasePt = true;
        if (!picker.waitForEvent())
            return false;
        if (picker.event == "done") {
            // A change made on the page just before Done may not have woken this loop yet: the blend
            // kept is the one of the page's last state.
            pairs = ReadPageList("BlendSyncPoints");
            readOptions();
            SetSyncPoints(factory, pairs);
            SetPlanarSectionsDirection(factory);
            factory.update();
            return true;
        }
        if (picker.event == "finished" && rails.length == 2) {
            var pair = PickSyncPair(rails, picker.pt);
            if (!pair)
                return false;
            pairs = ReadPageList("BlendSyncPoints");
            pairs.push(pair);
            WritePageList("BlendSyncPoints", pairs);
        } else if (picker.event == "pickDirection") {
            if (!PickPlanarSectionsDirection())
                return false;
        } else {
            // The page removed a pair or changed an option.
            pairs = ReadPageList("BlendSyncPoints");
        }
    }
}

// The clicked point on the nearer rail and the one then picked on the other, with a line from the first
// to the mouse meanwhile: [point on rail 1, point on rail 2] as x, y, z.  Null when cancelled.
function PickSyncPair(rails, clicked) {
    var first = NearestCurvePoint(rails, clicked);
    var other = rails[1 - first.index];
    var picker = qor.ui.createPointPicker();
    picker.restrictToObject(other);
    picker.setBasePt(first.point);
    while (picker.waitForEvent()) {
        if (picker.event == "finished") {
            var second = NearestCurvePoint([other], picker.pt).point;
            var pair = [Coordinates(first.point), Coordinates(second)];
            return first.index == 0 ? pair : pair.reverse();
        }
    }
    return null;
}

// The direction from a picked point to a second one, with a line between them meanwhile, kept as the
// page's direction and planar sections turned on.  False when cancelled.
function PickPlanarSectionsDirection() {
    var picker = qor.ui.createPointPicker();
    picker.disableBasePt = true;
    var points = [];
    while (points.length < 2 && picker.waitForEvent()) {
        if (picker.event != "finished")
            continue;
        points.push(picker.pt);
        picker.disableBasePt = false;
        picker.setBasePt(picker.pt);
    }
    if (points.length < 2)
        return false;
    qor.command.setOption("BlendDirectionX", points[1].x - points[0].x);
    qor.command.setOption("BlendDirectionY", points[1].y - points[0].y);
    qor.command.setOption("BlendDirectionZ", points[1].z - points[0].z);
    qor.command.setOption("BlendPlanarSections", true);
    TellPage("Initialize");
    return true;
}

function Coordinates(point) {
    return { x: point.x, y: point.y, z: point.z };
}

// The pairs' points, two at a time, replace the factory's sync points.
function SetSyncPoints(factory, pairs) {
    factory.clearInput(4);
    for (var i = 0; i < pairs.length; ++i)
        for (var k = 0; k < 2; ++k)
            factory.addToListInput(4, qor.vectorMath.createPoint(pairs[i][k].x, pairs[i][k].y, pairs[i][k].z));
}

// The page's direction when planar sections are on (and it is not zero), else none.
function SetPlanarSectionsDirection(factory) {
    var d = [Option("BlendDirectionX"), Option("BlendDirectionY"), Option("BlendDirectionZ")];
    for (var i = 0; i < 3; ++i)
        d[i] = typeof d[i] == "number" && !isNaN(d[i]) ? d[i] : (i == 2 ? 1 : 0);
    if (Option("BlendPlanarSections") == true && d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > 0)
        factory.setInput(5, qor.vectorMath.createPoint(d[0], d[1], d[2]));
    else
        factory.clearInput(5);
}
