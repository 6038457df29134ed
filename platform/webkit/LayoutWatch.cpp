#include "platform/webkit/LayoutWatch.h"

const char* const c_LayoutWatchScript = R"JS(
(function () {
    var watch = window.__qorLayout;
    delete window.__qorLayout;
    if (!watch) return;
    var pending = false;
    function changed() {
        if (pending) return;
        pending = true;
        setTimeout(function () { pending = false; watch.changed(); }, 0);
    }
    new MutationObserver(changed).observe(document, {childList: true, subtree: true, attributes: true,
                                                     characterData: true});
})();
)JS";
