// config: NoRepeat
// ZoomSelected: every view fits the selected objects, or all the visible objects when nothing is selected.
qor.view.resetAll("selected");
