#include "platform/webkit/PageShim.h"

// Values cross the bridge as JSON text of one encoded value:
//   {t:"u"} undefined, {t:"n"} null, {t:"v", v} a boolean, finite number or
//   string, {t:"d", v} a number that JSON cannot hold, as text,
//   {t:"o", h} a native object by handle, {t:"p", h} a page object by id,
//   {t:"e", v, line, source} a thrown error (results only).
// Native objects appear in the page as objects whose members are defined from
// the native class tables; page objects handed to native code stay in a table
// until native code lets them go.
const char* const c_PageShimScript = R"JS(
(function () {
    var bridge = window.__qorBridge;
    var objects = {};
    var nextId = 1;
    var hasOwn = Object.prototype.hasOwnProperty;

    function register(value) {
        var id = nextId++;
        objects[id] = value;
        return id;
    }
    function encode(value) {
        var type = typeof value;
        if (value === undefined) return {t: 'u'};
        if (value === null) return {t: 'n'};
        if (type === 'boolean' || type === 'string') return {t: 'v', v: value};
        if (type === 'number') return isFinite(value) ? {t: 'v', v: value} : {t: 'd', v: String(value)};
        if (type === 'object' || type === 'function') {
            if (hasOwn.call(value, '__qorHandle')) return {t: 'o', h: value.__qorHandle};
            return {t: 'p', h: register(value)};
        }
        return {t: 'u'};
    }
    function decode(item) {
        switch (item.t) {
        case 'n': return null;
        case 'v': return item.v;
        case 'd': return Number(item.v);
        case 'o': return wrap(item.h);
        case 'p': return objects[item.h];
        case 'e': throw item.v;
        default: return undefined;
        }
    }
    function result(text) { return decode(JSON.parse(text)); }
    function encodeList(list) {
        var encoded = [];
        for (var i = 0; i < list.length; ++i) encoded.push(encode(list[i]));
        return JSON.stringify(encoded);
    }
    function decodeList(text) {
        var list = JSON.parse(text), decoded = [];
        for (var i = 0; i < list.length; ++i) decoded.push(decode(list[i]));
        return decoded;
    }
    function define(target, name, descriptor) {
        descriptor.configurable = true;
        try { Object.defineProperty(target, name, descriptor); } catch (e) {}
    }
    function method(handle, name) {
        return function () { return result(bridge.call(handle, name, encodeList(arguments))); };
    }
    function property(target, handle, item) {
        define(target, item.name, {
            enumerable: true,
            get: item.get ? function () { return result(bridge.get(handle, item.name)); } : undefined,
            set: item.set ? function (value) {
                result(bridge.set(handle, item.name, JSON.stringify(encode(value))));
            } : undefined
        });
    }
    function wrap(handle) {
        var members = JSON.parse(bridge.describe(handle));
        var wrapper = members.callable ? method(handle, '') : {};
        define(wrapper, '__qorHandle', {value: handle});
        for (var i = 0; i < members.methods.length; ++i)
            define(wrapper, members.methods[i], {value: method(handle, members.methods[i]), enumerable: true});
        for (var j = 0; j < members.properties.length; ++j)
            property(wrapper, handle, members.properties[j]);
        return wrapper;
    }
    function failure(error) {
        var item = {t: 'e', v: String(error), line: 1, source: ''};
        if (error !== null && typeof error === 'object') {
            if (error.line !== undefined) item.line = error.line;
            if (error.sourceURL !== undefined && error.sourceURL !== null) item.source = String(error.sourceURL);
        }
        return JSON.stringify(item);
    }
    function guarded(work) {
        try { return JSON.stringify(encode(work())); } catch (error) { return failure(error); }
    }

    window.__qor = {
        get: function (id, name) { return guarded(function () { return objects[id][name]; }); },
        put: function (id, name, value) {
            return guarded(function () { objects[id][name] = decode(JSON.parse(value)); });
        },
        has: function (id, name) { return id in objects && name in Object(objects[id]); },
        call: function (id, name, args) {
            return guarded(function () {
                var target = objects[id];
                var list = decodeList(args);
                return name === '' ? target.apply(undefined, list) : target[name].apply(undefined, list);
            });
        },
        isFunction: function (id) { return typeof objects[id] === 'function'; },
        names: function (id) {
            var names = [];
            for (var name in objects[id]) names.push(name);
            return JSON.stringify(names);
        },
        release: function (id) { delete objects[id]; },
        window: function () { return JSON.stringify(encode(window)); },
        setGlobal: function (name, value) { window[name] = decode(JSON.parse(value)); },
        getGlobal: function (name) { return guarded(function () { return window[name]; }); },
        hasGlobal: function (name) { return name in window; },
        deleteGlobal: function (name) { delete window[name]; },
        callGlobal: function (name, args) {
            var target = window[name];
            if (target === null || (typeof target !== 'object' && typeof target !== 'function'))
                return JSON.stringify({t: 'u'});
            return guarded(function () { return target.apply(window, decodeList(args)); });
        }
    };
})();
)JS";
