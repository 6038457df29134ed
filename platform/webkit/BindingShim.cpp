#include "platform/webkit/BindingShim.h"

// A binding text holds bindings separated by ";;".  Each is "target = source"
// (two-way), "target < source" (one-way) or "target < return expression"
// (the function body is evaluated again whenever a property chain in it
// announces a change).  Targets and sources are property chains: one name is
// a property of the element; otherwise the first name is "qor", "this",
// "window", "document", an object property of the element or a global.
const char* const c_BindingShimScript = R"JS(
(function () {
    var host = window.__qorBindingHost;
    delete window.__qorBindingHost;
    if (!host) return;
    var hasOwn = Object.prototype.hasOwnProperty;
    var handlersOf = {};
    function isObject(value) {
        return value !== null && (typeof value === 'object' || typeof value === 'function');
    }
    function resolve(self, chain) {
        var names = chain.split('.').filter(function (name) { return name.length > 0; });
        if (!names.length) return null;
        if (names.length === 1) return {object: self, name: names[0]};
        var first = names[0], view = self.ownerDocument.defaultView, object;
        if (first === 'qor') object = view.qor;
        else if (first === 'this') object = self;
        else if (first === 'window') object = view;
        else if (first === 'document') object = self.ownerDocument;
        else object = isObject(self[first]) ? self[first] : view[first];
        for (var i = 1; i < names.length - 1; ++i) {
            if (!isObject(object)) return null;
            object = object[names[i]];
        }
        return isObject(object) ? {object: object, name: names[names.length - 1]} : null;
    }
    // Custom elements announce changes through their controllers, native
    // objects through the bridge; other objects never do.
    function subscribe(end, callback) {
        if (end.object.__qorId) host.watch(end.object.__qorId, end.name, callback);
        else if (hasOwn.call(end.object, '__qorHandle')) window.watch(end.object, end.name, callback);
    }
    function assign(target, value) {
        var now = target.object[target.name];
        if (now === undefined || now != value) {
            target.object[target.name] = value;
            return true;
        }
        return false;
    }
    function direct(target, source) {
        var handler = {busy: false, suppressed: false, dead: false, partner: null};
        handler.run = function () {
            if (handler.dead || handler.busy || handler.suppressed) return;
            handler.busy = true;
            try {
                var value = source.object[source.name];
                if (value === undefined) return;
                // The write announces a change that must not run the partner back.
                if (handler.partner) handler.partner.suppressed = true;
                try { assign(target, value); } finally { if (handler.partner) handler.partner.suppressed = false; }
            } finally {
                handler.busy = false;
            }
        };
        subscribe(source, handler.run);
        return handler;
    }
    function expression(self, target, body) {
        var compiled;
        try { compiled = new Function(body); } catch (error) { return null; }
        var handler = {busy: false, dead: false};
        handler.run = function () {
            if (handler.dead || handler.busy) return;
            handler.busy = true;
            try {
                var value;
                try { value = compiled.call(self); } catch (error) { value = null; }
                if (value !== undefined) assign(target, value);
            } finally {
                handler.busy = false;
            }
        };
        var runs = /[A-Za-z_][A-Za-z0-9_.]*/g, run;
        while ((run = runs.exec(body)) !== null) {
            if (run[0].indexOf('.') < 0) continue;
            var dependency = resolve(self, run[0]);
            if (dependency) subscribe(dependency, handler.run);
        }
        return handler;
    }
    function single(self, text, made) {
        var at = text.search(/[=<]/);
        if (at <= 0 || at === text.length - 1) return;
        var target = resolve(self, text.slice(0, at).trim());
        if (!target) return;
        var right = text.slice(at + 1).trim();
        if (text.charAt(at) === '=' || /^[A-Za-z0-9_.]+$/.test(right)) {
            var source = resolve(self, right);
            if (!source) return;
            var forward = direct(target, source);
            made.push(forward);
            if (text.charAt(at) === '=') {
                var back = direct(source, target);
                forward.partner = back;
                back.partner = forward;
                made.push(back);
            }
            forward.run();
            return;
        }
        var handler = expression(self, target, right);
        if (!handler) return;
        made.push(handler);
        handler.run();
    }
    window.__qorBindings = {
        bind: function (element) {
            var text = element.getAttribute('binding') || element.getAttribute('binding0') || '';
            if (!text) return;
            var made = handlersOf[element.__qorId] = [];
            text.split(';;').forEach(function (part) { if (part.trim()) single(element, part, made); });
        },
        // The element's bindings go: their handlers stop and forget what they watched.
        unbind: function (element) {
            (handlersOf[element.__qorId] || []).forEach(function (handler) { handler.dead = true; });
            delete handlersOf[element.__qorId];
        }
    };
})();
)JS";
