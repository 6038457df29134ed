#pragma once

// The element classes of the qor: tags, by tag name (letter case does not
// matter).  Element classes register from static initialisers in any order; a
// tag without a class, or one whose constructor gives null, becomes a plain
// WebKitControl, which still gets its template.

#include "script/RefCounted.h"

#include <string>

class WebKitControl;

using ElementConstructor = WebKitControl* (*)();

// A tag that is already registered keeps its first constructor.
void RegisterElementConstructor(const wchar_t* tag, ElementConstructor constructor);
CRefPtr<WebKitControl> CreateElement(const std::wstring& tag);

template <class Element> struct RegisterElementHelper
{
    static WebKitControl* Construct() { return new Element; }
};
