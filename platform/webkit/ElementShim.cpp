#include "platform/webkit/ElementShim.h"

// Elements present when the document is parsed are made at DOMContentLoaded,
// in document order, before the page's own handlers of that event run; their
// document-ready step follows as one batch.  Elements inserted later (by page
// scripts, or in an element's template) are found by a mutation observer or
// right after the template went in.  The page knows a controller by its id
// only, which keeps an element's creation at two calls of the host; script
// properties are accessors on the element, one set per controller class.
const char* const c_ElementShimScript = R"JS(
(function () {
    var host = window.__qorElements;
    delete window.__qorElements;
    if (!host) return;
    var define = Object.defineProperty;
    var classes = {};
    // The custom elements by id; the controllers name their element by it.
    var elements = [null];
    var mouseTypes = ['mouseover', 'mouseout', 'mousemove', 'mousedown', 'mouseup', 'click'];

    function isCustom(node) {
        return node.nodeType === 1 && node.tagName.slice(0, 4) === 'QOR:';
    }
    function attributesOf(element) {
        var map = {};
        for (var i = 0; i < element.attributes.length; ++i)
            map[element.attributes[i].name] = element.attributes[i].value;
        return map;
    }
    // Script properties forward to the controller through the host by the element's id.
    function forwarder(name, isMethod) {
        if (isMethod)
            return {configurable: true, value: function () {
                return host.invoke.apply(host, [this.__qorId, name].concat(Array.prototype.slice.call(arguments)));
            }};
        return {configurable: true,
                get: function () { return host.get(this.__qorId, name); },
                set: function (value) { host.set(this.__qorId, name, value); }};
    }
    function propertiesFrom(members) {
        var set = {};
        for (var i = 0; i < members.length; ++i) set[members[i][0]] = forwarder(members[i][0], members[i][1]);
        return set;
    }
    // One listener per mouse event type for the page, ahead of the page's own
    // handlers: each custom element from the target outwards hears of the
    // event, and the element holding the mouse capture hears of every move,
    // press, release and click, wherever they are.
    var captured = 0, pressed = null;
    var capturedTypes = {mousemove: true, mousedown: true, mouseup: true, click: true};
    mouseTypes.forEach(function (type) {
        document.addEventListener(type, function (event) {
            var holder = captured, heard = false;
            if (type === 'mousedown') pressed = event.target;
            for (var node = event.target; node && node.nodeType === 1; node = node.parentNode) {
                if (!node.__qorId) continue;
                var inside = type === 'mouseout' && event.relatedTarget instanceof Node &&
                             node.contains(event.relatedTarget);
                heard = heard || node.__qorId === holder;
                host.mouse(node.__qorId, type, inside, event.which, event.screenX, event.screenY);
            }
            if (holder && !heard && capturedTypes[type])
                host.mouse(holder, type, false, event.which, event.screenX, event.screenY);
            if (type === 'mouseup') pressed = null;
        }, true);
    });
    // Focus changes of the elements that take the focus.
    ['focus', 'blur'].forEach(function (type) {
        document.addEventListener(type, function (event) {
            var target = event.target;
            if (target && target.__qorId && target.hasAttribute('tabindex'))
                host.focus(target.__qorId, type === 'focus');
        }, true);
    });
    // Each time an element gets a box again (the first time after it was
    // made, or back in the document, or shown) the host hears of it.
    var displayCheck = false;
    function checkDisplayedSoon() {
        if (displayCheck) return;
        displayCheck = true;
        setTimeout(function () {
            displayCheck = false;
            var shown = [];
            for (var id = 1; id < elements.length; ++id) {
                var now = elements[id].getClientRects().length > 0;
                if (now && !elements[id].__qorShown) shown.push(id);
                elements[id].__qorShown = now;
            }
            if (shown.length) host.displayed(JSON.stringify(shown));
        }, 0);
    }
    // Elements are made in batches, two calls of the host for a whole batch:
    // one makes the controllers, one tells them their content is in place.
    // The order stays that of the document: an element's template scripts run
    // once every element before it is finished, and the custom elements of a
    // template are done before the next element of the batch.
    var unfinished = [];
    function finishPending() {
        if (!unfinished.length) return;
        var list = unfinished;
        unfinished = [];
        host.finished(JSON.stringify(list));
    }
    // The templates of a batch are parsed in one pass, each inside a template
    // element of its own, which keeps a broken template from spilling into the
    // next.  Table parts outside a table parse differently there than in an
    // element, so a batch with any of them, or with template elements of its
    // own, is parsed template by template.
    var ownParse = /<\/?(template|caption|colgroup|col|tbody|thead|tfoot|tr|td|th)[\s\/>]/i;
    var parseTogether = 'content' in document.createElement('template');
    function parseTemplates(made) {
        var html = '', count = 0, fragments = [], together = parseTogether;
        for (var i = 0; i < made.length; ++i) {
            if (!made[i].template) continue;
            html += '<template>' + made[i].template + '</template>';
            ++count;
            if (ownParse.test(made[i].template)) together = false;
        }
        if (together && count > 1) {
            var holder = document.createElement('template');
            holder.innerHTML = html;
            var parsed = holder.content.childNodes;
            if (parsed.length === count) {
                for (var j = 0, k = 0; j < made.length; ++j)
                    if (made[j].template) fragments[j] = parsed[k++].content;
                return fragments;
            }
        }
        for (var m = 0; m < made.length; ++m) {
            if (!made[m].template) continue;
            var one = document.createElement('div');
            one.innerHTML = made[m].template;
            fragments[m] = document.createDocumentFragment();
            while (one.firstChild) fragments[m].appendChild(one.firstChild);
        }
        return fragments;
    }
    // A template's scripts run in order once it is in place, as scripts of the page.
    function insertTemplate(element, content) {
        element.textContent = '';
        element.appendChild(content);
        var scripts = element.getElementsByTagName('script'), texts = [];
        for (var i = 0; i < scripts.length; ++i) {
            var text = scripts[i].textContent;
            if (scripts[i].firstChild && text) {
                texts.push(text);
                while (scripts[i].firstChild) scripts[i].removeChild(scripts[i].firstChild);
            }
        }
        if (texts.length) finishPending();
        // Each runs as a script element of its own: an error in one is reported
        // as the page's and stops neither the others nor the elements after.
        for (var j = 0; j < texts.length; ++j) {
            var script = document.createElement('script');
            script.text = texts[j];
            document.documentElement.appendChild(script);
            document.documentElement.removeChild(script);
        }
    }
    // The custom elements not made yet within root, in document order, leaving
    // out those inside another: its template may replace them.
    function customWithin(root) {
        var list = [];
        (function visit(node) {
            for (var child = node.firstElementChild; child; child = child.nextElementSibling) {
                if (isCustom(child) && child.__qorId === undefined) list.push(child);
                else visit(child);
            }
        })(root);
        return list;
    }
    function upgradeAll(list) {
        if (!list.length) return;
        var entries = [];
        for (var i = 0; i < list.length; ++i) {
            var id = elements.length;
            elements.push(list[i]);
            define(list[i], '__qorId', {value: id});
            entries.push([id, list[i].localName, attributesOf(list[i]), list[i].textContent]);
        }
        var made = JSON.parse(host.create(JSON.stringify(entries)));
        var contents = parseTemplates(made);
        // Every class of the batch first: the elements inside a template are
        // made while the batch is still being walked, and may be of a class
        // that the batch met for the first time further on.
        for (var k = 0; k < list.length; ++k)
            if (made[k].members) classes[made[k].cls] = propertiesFrom(made[k].members);
        for (var j = 0; j < list.length; ++j) {
            var element = list[j];
            if (made[j].template) insertTemplate(element, contents[j]);
            if (made[j].focusable && !element.hasAttribute('tabindex') &&
                getComputedStyle(element).getPropertyValue('--notabindex').trim() !== 'true')
                element.setAttribute('tabindex', '0');
            if (element.getAttribute('onbuttonclick')) element.setAttribute('onclick', element.getAttribute('onbuttonclick'));
            Object.defineProperties(element, classes[made[j].cls]);
            unfinished.push([element.__qorId, !!element.getAttribute('oninit')]);
            var inner = customWithin(element);
            if (inner.length) {
                finishPending();
                upgradeAll(inner);
            }
        }
        finishPending();
    }
    // Template scripts may add custom elements anywhere: they are made in the same pass.
    function upgradeWithin(root) {
        for (var list = customWithin(root); list.length; list = customWithin(root))
            upgradeAll(list);
    }
    function eachCustom(node, visit) {
        if (node.nodeType !== 1) return;
        if (isCustom(node)) visit(node);
        var all = node.getElementsByTagName('*');
        for (var i = 0; i < all.length; ++i)
            if (isCustom(all[i])) visit(all[i]);
    }

    host.attach({
        getAttribute: function (id, name) {
            var element = elements[id];
            return element.hasAttribute(name) ? element.getAttribute(name) : undefined;
        },
        setAttribute: function (id, name, value) {
            var element = elements[id];
            if (value === null || value === undefined) element.removeAttribute(name);
            else element.setAttribute(name, String(value));
        },
        // The system's own switches are custom properties (--name); others are read by their names.
        style: function (id, name) {
            var element = elements[id];
            var custom = '--' + name;
            var value = element.style.getPropertyValue(custom).trim();
            var computed = value ? null : getComputedStyle(element);
            if (computed) value = computed.getPropertyValue(custom).trim();
            if (!value) value = element.style.getPropertyValue(name).trim();
            return value;
        },
        setDisplay: function (id, value) {
            var element = elements[id];
            if (value) element.style.display = value;
            else element.style.removeProperty('display');
        },
        displayed: function (id) { return elements[id].getClientRects().length > 0; },
        // The attribute's code, or else a function in the element's "on" property,
        // becomes the element's one listener of that event the first time it fires;
        // the engine itself runs both for the events it knows ("change", "click").
        fire: function (id, name, bubbles, cancelable) {
            var element = elements[id];
            var slot = '__qorOn' + name;
            if (!element[slot] && !(('on' + name) in HTMLElement.prototype)) {
                var code = element.getAttribute('on' + name), listener = null;
                if (code) listener = new Function('event', code);
                else if (typeof element['on' + name] === 'function') listener = element['on' + name];
                if (listener) {
                    define(element, slot, {value: listener});
                    element.addEventListener(name, function (event) { return listener.call(element, event); }, false);
                }
            }
            var event = document.createEvent('Event');
            event.initEvent(name, !!bubbles, !!cancelable);
            element.dispatchEvent(event);
        },
        click: function (id) { elements[id].click(); },
        capture: function (id, on) {
            if (on) captured = id;
            else if (captured === id) captured = 0;
        },
        hasCapture: function (id) { return captured === id; },
        // Batches for many elements at once: an attribute of each, and new contents.
        attributeOfAll: function (list, name) {
            return JSON.stringify(JSON.parse(list).map(function (id) {
                return elements[id].getAttribute(name) || '';
            }));
        },
        setContents: function (list) {
            JSON.parse(list).forEach(function (entry) { elements[entry[0]].innerHTML = entry[1]; });
        },
        bind: function (id) { if (window.__qorBindings) window.__qorBindings.bind(elements[id]); },
        unbind: function (id) { if (window.__qorBindings) window.__qorBindings.unbind(elements[id]); },
        gotPress: function (id) { return !!pressed && elements[id].contains(pressed); }
    });

    // White space between elements is layout noise in the interface's pages:
    // text nodes of white space only next to an element go before anything else.
    function removeWhiteSpaceBetweenElements() {
        if (!document.body) return;
        var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, null, false), blank = [];
        for (var node = walker.nextNode(); node; node = walker.nextNode()) {
            if (/^\s*$/.test(node.data) &&
                (node.previousSibling && node.previousSibling.nodeType === 1 ||
                 node.nextSibling && node.nextSibling.nodeType === 1))
                blank.push(node);
        }
        for (var i = 0; i < blank.length; ++i) blank[i].parentNode.removeChild(blank[i]);
    }

    document.addEventListener('DOMContentLoaded', function () {
        removeWhiteSpaceBetweenElements();
        // The interface's text is not selected by dragging over it (fields still are).
        if (document.body) document.body.style.webkitUserSelect = 'none';
        upgradeWithin(document);
        host.documentReady();
        // The first look waits for the page's load, which lays it out anyway.
        window.addEventListener('load', checkDisplayedSoon, false);
        new MutationObserver(function (records) {
            checkDisplayedSoon();
            records.forEach(function (record) {
                if (record.type === 'attributes') {
                    if (record.target.__qorId && record.attributeName !== 'qor-find')
                        host.attributeChanged(record.target.__qorId, record.attributeName);
                    return;
                }
                for (var i = 0; i < record.removedNodes.length; ++i)
                    eachCustom(record.removedNodes[i], function (element) {
                        if (element.__qorId && !element.__qorRemoved && !document.contains(element)) {
                            element.__qorRemoved = true;
                            host.removed(element.__qorId);
                        }
                    });
                var added = [];
                for (var j = 0; j < record.addedNodes.length; ++j) {
                    var node = record.addedNodes[j];
                    if (node.nodeType !== 1 || !document.contains(node)) continue;
                    eachCustom(node, function (element) {
                        if (element.__qorRemoved) {
                            element.__qorRemoved = false;
                            host.inserted(element.__qorId);
                        }
                    });
                    if (isCustom(node) && node.__qorId === undefined) added.push(node);
                    else added = added.concat(customWithin(node));
                }
                upgradeAll(added);
            });
        }).observe(document, {childList: true, subtree: true, attributes: true});
    }, false);
})();
)JS";
