// The point of the curves nearest a picked point: { index: which curve, point: on it }, null when there
// are no curves.  Picks restricted to one curve land on it already; with several the nearest one takes it.
function NearestCurvePoint(curves, picked) {
    var nearest = null;
    for (var i = 0; i < curves.length; ++i) {
        var curve = curves[i];
        var point = curve.evaluatePoint(curve.dropPoint(picked));
        var distance = qor.vectorMath.distance(point, picked);
        if (!nearest || distance < nearest.distance)
            nearest = { index: i, point: point, distance: distance };
    }
    return nearest;
}

// The items of an object list as an array.
function ItemsOf(list) {
    var items = [];
    for (var i = 0; i < list.length; ++i)
        items.push(list.item(i));
    return items;
}
