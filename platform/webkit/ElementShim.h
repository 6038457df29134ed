#pragma once

// The script that makes a page's qor: tags native-backed elements.  It runs
// once per page, after the page bridge's shim and after the page was given the
// global "__qorElements", the native element host; it takes that global away.
//
// The host's methods, called in this order for each element:
//   create(element, tag, attributes, text): the element's native controller
//     (attributes as JSON text of name to value, text its text content); null
//     leaves the element alone;
//   takeTemplate(control): the expanded template, "" for none;
//   finished(control): the element's content is in place;
// and for the page: attach(helpers) once, documentReady() after the elements
// present when the document was parsed are done; mouse(control, type, inside)
// for each mouse event at the element (inside: a mouseout whose related target
// lies within the element); removed(control) and inserted(control) when the
// element leaves or re-enters the document.  The helpers are page functions the
// controllers call on their element (see the script).
extern const char* const c_ElementShimScript;
