#include "platform/webkit/ElementShim.h"

// Elements present when the document is parsed are made at DOMContentLoaded,
// in document order, before the page's own handlers of that event run; their
// document-ready step follows as one batch.  Elements inserted later (by page
// scripts, or in an element's template) are found by a mutation observer or
// right after the template went in.  Script properties are accessors on the
// element that forward to its controller, one set per controller class.
const char* const c_ElementShimScript = R"JS(
(function () {
    var host = window.__qorElements;
    delete window.__qorElements;
    if (!host) return;
    var define = Object.defineProperty;
    var classes = [];
    var mouseTypes = ['mouseover', 'mouseout', 'mousemove', 'mousedown', 'mouseup', 'click'];

    function isCustom(node) {
        return node.nodeType === 1 && node.tagName.slice(0, 4) === 'QOR:';
    }
    function attributesOf(element) {
        var map = {};
        for (var i = 0; i < element.attributes.length; ++i)
            map[element.attributes[i].name] = element.attributes[i].value;
        return JSON.stringify(map);
    }
    function forwarder(name, isMethod) {
        if (isMethod)
            return {configurable: true, value: function () {
                var control = this.__qorControl;
                return control[name].apply(control, arguments);
            }};
        return {configurable: true,
                get: function () { return this.__qorControl[name]; },
                set: function (value) { this.__qorControl[name] = value; }};
    }
    function propertiesOf(control) {
        var proto = Object.getPrototypeOf(control);
        for (var i = 0; i < classes.length; ++i)
            if (classes[i][0] === proto) return classes[i][1];
        var set = {};
        var names = Object.getOwnPropertyNames(proto);
        for (var j = 0; j < names.length; ++j) {
            var name = names[j];
            if (name === 'constructor' || /^[0-9]+$/.test(name)) continue;
            set[name] = forwarder(name, typeof Object.getOwnPropertyDescriptor(proto, name).value === 'function');
        }
        classes.push([proto, set]);
        return set;
    }
    function listen(element, control) {
        mouseTypes.forEach(function (type) {
            element.addEventListener(type, function (event) {
                var inside = type === 'mouseout' && event.relatedTarget instanceof Node &&
                             element.contains(event.relatedTarget);
                host.mouse(control, type, inside);
            }, false);
        });
    }
    // A template's scripts run in order once it is in place, as scripts of the page.
    function insertTemplate(element, html) {
        element.innerHTML = html;
        var scripts = element.getElementsByTagName('script'), texts = [];
        for (var i = 0; i < scripts.length; ++i) {
            var text = scripts[i].textContent;
            if (scripts[i].firstChild && text) {
                texts.push(text);
                while (scripts[i].firstChild) scripts[i].removeChild(scripts[i].firstChild);
            }
        }
        for (var j = 0; j < texts.length; ++j) (0, eval)(texts[j]);
    }
    function upgrade(element) {
        if (element.__qorControl) return;
        var control = host.create(element, element.localName, attributesOf(element), element.textContent);
        define(element, '__qorControl', {value: control || null});
        if (!control) return;
        var html = host.takeTemplate(control);
        if (html) insertTemplate(element, html);
        if (element.getAttribute('onbuttonclick')) element.setAttribute('onclick', element.getAttribute('onbuttonclick'));
        Object.defineProperties(element, propertiesOf(control));
        listen(element, control);
        host.finished(control);
        upgradeWithin(element);
    }
    function upgradeWithin(root) {
        var all = root.getElementsByTagName('*');
        for (var i = 0; i < all.length; ++i)
            if (isCustom(all[i])) upgrade(all[i]);
    }
    function eachCustom(node, visit) {
        if (node.nodeType !== 1) return;
        if (isCustom(node)) visit(node);
        var all = node.getElementsByTagName('*');
        for (var i = 0; i < all.length; ++i)
            if (isCustom(all[i])) visit(all[i]);
    }

    host.attach({
        getAttribute: function (element, name) {
            return element.hasAttribute(name) ? element.getAttribute(name) : undefined;
        },
        setAttribute: function (element, name, value) {
            if (value === null || value === undefined) element.removeAttribute(name);
            else element.setAttribute(name, String(value));
        },
        textContent: function (element) { return element.textContent; },
        // The system's own switches are custom properties (--name); others are read by their names.
        style: function (element, name) {
            var custom = '--' + name;
            var value = element.style.getPropertyValue(custom).trim();
            var computed = value ? null : getComputedStyle(element);
            if (computed) value = computed.getPropertyValue(custom).trim();
            if (!value) value = element.style.getPropertyValue(name).trim();
            return value;
        },
        setDisplay: function (element, value) {
            if (value) element.style.display = value;
            else element.style.removeProperty('display');
        },
        displayed: function (element) { return element.getClientRects().length > 0; },
        // The attribute's code, or else a function in the element's "on" property,
        // becomes the element's one listener of that event the first time it fires.
        fire: function (element, name, bubbles, cancelable) {
            var slot = '__qorOn' + name;
            if (!element[slot]) {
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
        click: function (element) { element.click(); }
    });

    document.addEventListener('DOMContentLoaded', function () {
        upgradeWithin(document);
        host.documentReady();
        new MutationObserver(function (records) {
            records.forEach(function (record) {
                for (var i = 0; i < record.removedNodes.length; ++i)
                    eachCustom(record.removedNodes[i], function (element) {
                        if (element.__qorControl && !element.__qorRemoved && !document.contains(element)) {
                            element.__qorRemoved = true;
                            host.removed(element.__qorControl);
                        }
                    });
                for (var j = 0; j < record.addedNodes.length; ++j)
                    eachCustom(record.addedNodes[j], function (element) {
                        if (!document.contains(element)) return;
                        if (!element.__qorControl) { upgrade(element); return; }
                        if (element.__qorRemoved) {
                            element.__qorRemoved = false;
                            host.inserted(element.__qorControl);
                        }
                    });
            });
        }).observe(document, {childList: true, subtree: true});
    }, false);
})();
)JS";
