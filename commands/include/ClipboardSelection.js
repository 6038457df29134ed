// What the clipboard commands take: the selected objects (faces and edges among them), else, with no object
// selected, the objects whose shown control points are selected, so that the copy takes those points and a
// cut takes them out of their curves.  Null when there is nothing to take.  Nothing is picked here: the
// keys act on the selection they find.
function ClipboardSelection() {
    var selected = qor.geometryDatabase.getSelectedObjects();
    if (selected.length > 0)
        return selected;
    var picker = qor.ui.createObjectPicker();
    picker.allowEditPoints();
    return picker.done() ? picker.objects : null;
}
