// EditBackgroundImages: edits the background images in the viewports until the user is done (the "done"
// event, or Escape).  Drag an image to move it, a corner grip to scale it keeping the picture's
// proportions, the rotation grip to turn it; click the rotation grip for the rotation wheels and a corner
// grip to switch scaling between the opposite corner and the centre.  The events "undo" and "redo" step
// through the edits made since the command began.
var editor = qor.ui.createBackgroundImageEditor();
while (editor.waitForEvent()) {
    var event = editor.event;
    if (event == "undo")
        editor.undo();
    else if (event == "redo")
        editor.redo();
    else if (event == "done")
        break;
}
