#pragma once

// The script that makes a page's qor: tags native-backed elements.  It runs
// once per page, after the page bridge's shim and after the page was given the
// global "__qorElements", the native element host; it takes that global away.
//
// The host's methods, called in this order for each batch of elements:
//   create(list): makes the native controllers of the page's elements, list
//     being JSON text of [id, tag, attributes, text] entries (attributes an
//     object of name to value, text the element's text content); JSON text of
//     one {cls, template, focusable, members} per entry: the key of the
//     controller's class, the expanded template ("" for none), whether the
//     element takes the focus (made focusable unless its style says
//     "--notabindex: true") and, the first time the page meets the class,
//     its script members as [name, isMethod];
//   finished(list): the content of these elements is in place, list being
//     JSON text of [id, hasOnInit] entries in document order (hasOnInit:
//     whether the attribute "oninit" is there and not empty);
// and for the page: attach(helpers) once, documentReady() after the elements
// present when the document was parsed are done; get(id, name), set(id, name,
// value) and invoke(id, name, arguments...) for the script members;
// mouse(id, type, inside, button, screenX, screenY) for each mouse event at
// the element (inside: a mouseout whose related target lies within the
// element; button: the event's which, 0 for none); removed(id) and
// inserted(id) when the element leaves or re-enters the document;
// displayed(list) with JSON text of the ids of elements that got a box again;
// attributeChanged(id, name) after an attribute of the element changed;
// focus(id, focused) when a focusable element gains or loses the focus.  The helpers
// are page functions the controllers call with their element's id (see the
// script).
extern const char* const c_ElementShimScript;
