#include "platform/webkit/PageShim.h"

// Values cross the bridge as JSON text of one encoded value:
//   {t:"u"} undefined, {t:"n"} null, {t:"v", v} a boolean, finite number or
//   string, {t:"d", v} a number that JSON cannot hold, as text,
//   {t:"p", h, f} a page object by id (f: it is a function),
//   {t:"e", v, line, source} a thrown error (results only),
//   {t:"o", h, k, c, d, n, m} a native object: its handle, the window property
//   holding its release token, its class, the class's members when the page
//   has not seen the class yet (d: {f: callable, p: [[name, key, get, set]],
//   m: [[name, key]]}), its number of indexed items, and for objects without
//   a class the names they have now (m: [[name, isMethod, alias]]; an alias,
//   another spelling of a name, is not enumerable).
// A result may carry x: [class, count], the number of indexed items of the
// object it came from.
//
// Native objects appear in the page as objects whose prototype is shared by
// every object of their class: accessors and methods that name the object's
// handle.  Each appearance holds a release token, a native object owned by
// the page's collector: when the page lets the object go, the collector
// deletes the token, which gives the handle back.  Page objects handed to
// native code stay in a table until native code lets them go.
const char* const c_PageShimScript = R"JS(
(function () {
    var bridge = window.__qorBridge;
    var objects = {};
    var nextId = 1;
    var classes = {};
    var hasOwn = Object.prototype.hasOwnProperty;
    var define = Object.defineProperty;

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
            return {t: 'p', h: register(value), f: type === 'function'};
        }
        return {t: 'u'};
    }
    function decode(item) {
        switch (item.t) {
        case 'n': return null;
        case 'v': return item.v;
        case 'd': return Number(item.v);
        case 'o': return nativeObject(item);
        case 'p': return objects[item.h];
        case 'e': throw item.v;
        default: return undefined;
        }
    }
    function result(text) {
        var item = JSON.parse(text);
        if (item.x) growIndices(classes[item.x[0]], item.x[1]);
        return decode(item);
    }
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
    function take(name) {
        var token = window[name];
        delete window[name];
        return token;
    }
    function getter(key) {
        return function () { return result(bridge.get(this.__qorHandle, key)); };
    }
    function setter(key) {
        return function (value) { result(bridge.set(this.__qorHandle, key, JSON.stringify(encode(value)))); };
    }
    function method(key) {
        return function () { return result(bridge.call(this.__qorHandle, key, encodeList(arguments))); };
    }
    function makeClass(members) {
        var proto = {};
        for (var i = 0; i < members.p.length; ++i) {
            var p = members.p[i];
            define(proto, p[0], {configurable: true, get: p[2] ? getter(p[1]) : undefined,
                                 set: p[3] ? setter(p[1]) : undefined});
        }
        for (var j = 0; j < members.m.length; ++j)
            define(proto, members.m[j][0], {configurable: true, writable: true, value: method(members.m[j][1])});
        return {proto: proto, callable: members.f, indices: 0};
    }
    // Indexed items are accessors of the class too, made for as many items as
    // an object of the class has had; an index past an object's end reads as undefined.
    function growIndices(cls, count) {
        if (!cls) return;
        for (var i = cls.indices; i < count; ++i) {
            var key = String(i);
            define(cls.proto, key, {configurable: true, get: getter(key), set: setter(key)});
        }
        if (count > cls.indices) cls.indices = count;
    }
    function nativeObject(item) {
        var cls = item.c ? classes[item.c] : null;
        if (item.c && !cls) cls = classes[item.c] = makeClass(item.d);
        var handle = item.h;
        var object;
        if (cls && cls.callable || item.f) {
            object = function () { return result(bridge.call(handle, '', encodeList(arguments))); };
        } else {
            object = Object.create(cls ? cls.proto : Object.prototype);
        }
        define(object, '__qorHandle', {value: handle});
        define(object, '__qorToken', {value: take(item.k)});
        if (cls) growIndices(cls, item.n || 0);
        if (item.m) {
            for (var i = 0; i < item.m.length; ++i) {
                var name = item.m[i][0];
                if (item.m[i][1]) define(object, name, {enumerable: true, configurable: true, value: method(name)});
                else define(object, name, {enumerable: !item.m[i][2], configurable: true, get: getter(name), set: setter(name)});
            }
        }
        return object;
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

    // Subscribes a function to the announced changes of a native object's property.
    window.watch = function (object, name, callback) {
        if (object === null || typeof object !== 'object' && typeof object !== 'function' ||
            !hasOwn.call(object, '__qorHandle') || typeof callback !== 'function')
            throw 'Invalid function argument';
        result(bridge.watch(object.__qorHandle, String(name), JSON.stringify(encode(callback))));
    };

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
