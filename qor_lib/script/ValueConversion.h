#pragma once

#include <JavaScriptCore/JavaScript.h>

class QorVariant;

// Engine value to variant: false, out untouched, for undefined (and without a
// context).  Numbers become doubles; objects of the class "QorObj" give their
// native object, other engine objects a new JSObjectWrapper.
bool ConvertToVariant(JSContextRef context, JSValueRef value, QorVariant& out);

// Variant to engine value; no value (null) for undefined.  A wrapper gives back
// the very engine object it wraps; other native objects a new "QorObj" object.
JSValueRef ConvertFromVariant(JSContextRef context, const QorVariant& value);
