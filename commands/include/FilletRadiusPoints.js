// Needs include/PickObjects.js, include/PageLists.js and include/PointsOnCurves.js before it, and the
// command's Option.
// Variable radius: points on the edges being rounded, each with a radius of its own.  Each point is a
// point set of the fillet factory (inputs 6 + 3k: a list with the point, 7 + 3k: its radius, 8 + 3k:
// "linear" when the page asks for linear laws); the page lists them ("FilletRadiusPoints": x, y, z and
// radius) with their radii to edit and a Remove each, and the one chosen there
// ("FilletRadiusPointShown", counted from 1) shows in the viewports.  The fillet is recalculated with
// every change, and with the page's other options (readOptions takes them in); "Done" keeps it.  False
// when cancelled.
function EditRadiusPoints(factory, objects, readOptions) {
    var edges = FilletEdgesOf(objects);
    var points = [];
    WritePageList("FilletRadiusPoints", points);
    qor.command.setOption("FilletRadiusPointShown", 0);
    ShowPagePart("RadiusPoints", true);
    ShowPickingDone(true);
    for (;;) {
        readOptions();
        SetRadiusPoints(factory, points);
        factory.showPointSet(RadiusPointShown());
        factory.update();
        var picker = qor.ui.createPointPicker();
        // No line from the last picked point: points here stand alone.
        picker.disableBasePt = true;
        picker.finishOnMouseDown = true;
        if (edges.length == 1)
            picker.restrictToObject(edges[0]);
        if (!picker.waitForEvent())
            return false;
        if (picker.event == "done") {
            // A change made on the page just before Done may not have woken this loop yet: the fillet
            // kept is the one of the page's last state.
            points = ReadPageList("FilletRadiusPoints");
            readOptions();
            SetRadiusPoints(factory, points);
            factory.update();
            return true;
        }
        if (picker.event == "finished") {
            var point = PickRadiusPoint(edges, picker.pt);
            if (!point)
                return false;
            points = ReadPageList("FilletRadiusPoints");
            points.push(point);
            qor.command.setOption("FilletRadiusPointShown", points.length);
            WritePageList("FilletRadiusPoints", points);
        } else {
            // The page changed a radius, removed a point or chose the one to show.
            points = ReadPageList("FilletRadiusPoints");
        }
    }
}

// The edges a fillet of the objects rounds: edge curves, the edges of faces and of whole B-reps.
function FilletEdgesOf(objects) {
    var edges = ItemsOf(objects.getEdges());
    var owners = ItemsOf(objects.getFaces()).concat(ItemsOf(objects.getBReps()));
    for (var i = 0; i < owners.length; ++i)
        edges = edges.concat(ItemsOf(owners[i].getEdges()));
    return edges;
}

// The point on the nearest edge where the mouse went down, with the radius dragged out from there to
// where it comes up, or the page's radius of new points when it comes up where it went down.  Null when
// cancelled.
function PickRadiusPoint(edges, down) {
    var on = NearestCurvePoint(edges, down).point;
    var typed = Option("FilletPointRadius");
    var radius = typeof typed == "number" && typed > 0 ? typed : Option("FilletRadius");
    var drag = qor.ui.createPointPicker();
    drag.finishOnMouseUp = true;
    drag.setBasePt(on);
    // Level with the point, so that the drag measures across the view rather than into it.
    drag.restrictToPlaneThroughPt(on, false);
    if (!drag.waitForEvent())
        return null;
    if (drag.event == "finished") {
        var up = drag.pt;
        var moved = Math.abs(up.screenX - down.screenX) + Math.abs(up.screenY - down.screenY);
        if (moved > 3)
            radius = qor.vectorMath.distance(on, up);
    }
    return { x: on.x, y: on.y, z: on.z, radius: typeof radius == "number" ? radius : 1 };
}

// The point sets of the points replace the factory's.
function SetRadiusPoints(factory, points) {
    while (factory.numInputs > 6)
        factory.removeLastInput();
    var linear = Option("FilletLinearRadius") == true ? "linear" : "";
    for (var k = 0; k < points.length; ++k) {
        var first = factory.numInputs;
        factory.createInput("list");
        factory.addToListInput(first, qor.vectorMath.createPoint(points[k].x, points[k].y, points[k].z));
        factory.createInput("double");
        factory.setInput(first + 1, points[k].radius);
        factory.createInput("string");
        factory.setInput(first + 2, linear);
    }
}

// The point the page chose to show, counted from 1; 0 for none.
function RadiusPointShown() {
    var shown = Option("FilletRadiusPointShown");
    return typeof shown == "number" && shown >= 0 ? shown : 0;
}
