#pragma once

// The script that ties properties together as the "binding" attribute of a
// custom element says (see the script for the syntax).  It runs once per
// page, after the element shim and after the page was given the global
// "__qorBindingHost", the native element host, whose method watch(id, name,
// callback) subscribes a page function to the announced changes of a custom
// element's property; it takes that global away and leaves the page
// "__qorBindings" with bind(element) and unbind(element), which the element
// shim calls for the element's document-ready step and its removal.  Native
// objects are watched through the page bridge's watch().
extern const char* const c_BindingShimScript;
