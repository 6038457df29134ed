// AlignBackgroundImage: lays a background image onto two target points.  The first point, picked on the
// image, moves onto the third; the image turns in its own plane and scales so that the second point lands
// on the fourth.  With several images the topmost one whose rectangle holds the first point is aligned.
// The image follows the pointer while the targets are picked; a cancel puts it back.
var images = qor.view.getBackgroundImages();

// The topmost shown image whose rectangle holds the point, or null.
function imageAt(pt) {
    var found = null;
    for (var i = 0; i < images.length; ++i) {
        var image = images.item(i);
        if (image.hidden)
            continue;
        var u = image.frame.distancex(pt), v = image.frame.distancey(pt);
        var tolerance = 1e-9 * Math.max(1, image.width, image.height);
        if (u >= -tolerance && u <= image.width + tolerance && v >= -tolerance && v <= image.height + tolerance)
            found = image;
    }
    return found;
}

var factory = qor.command.createFactory("alignbackgroundimage");
var picker = qor.ui.createPointPicker();
if (picker.waitForEvent()) {
    var image = imageAt(picker.pt);
    if (image) {
        factory.setImage(image);
        factory.setInput(0, picker.pt);
        picker.setBasePt(picker.pt);
        if (picker.waitForEvent()) {
            factory.setInput(1, picker.pt);
            picker.clearBasePt();
            picker.bindFunc(function () { factory.setInput(2, picker.pt); factory.update(); });
            if (picker.waitForEvent()) {
                factory.setInput(2, picker.pt);
                picker.clearBindings();
                picker.setBasePt(picker.pt);
                picker.bindFunc(function () { factory.setInput(3, picker.pt); factory.update(); });
                if (picker.waitForEvent()) {
                    factory.setInput(3, picker.pt);
                    factory.update();
                    factory.commit();
                }
            }
        }
    }
}
factory.cancel();
