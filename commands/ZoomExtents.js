// config: NoRepeat
// ZoomExtents: every view fits all the visible objects; a view with nothing to show takes its default view.
qor.view.resetAll("all");
