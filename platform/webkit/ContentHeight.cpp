#include "platform/webkit/ContentHeight.h"

const char* const c_ContentHeightScript = R"JS(
(function () {
    var body = document.body;
    if (!body) return 0;
    var height = 0, all = body.getElementsByTagName('*');
    for (var i = 0; i < all.length; ++i) {
        var element = all[i];
        if (/%\s*$/.test(element.style.height)) continue;
        var box = element.getBoundingClientRect();
        if (box.width === 0 && box.height === 0) continue;
        var margin = parseFloat(getComputedStyle(element).marginBottom) || 0;
        height = Math.max(height, box.bottom + window.scrollY + margin);
    }
    var style = getComputedStyle(body);
    return Math.ceil(height + (parseFloat(style.marginBottom) || 0) + (parseFloat(style.paddingBottom) || 0) +
                     (parseFloat(style.borderBottomWidth) || 0));
})()
)JS";
