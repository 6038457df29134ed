// config: NoRepeat
// ShowPoints: shows the control points of the selected objects, or hides them when they show already; with
// nothing selected it hides every object's points.
qor.geometryDatabase.showPoints();
