#pragma once

#include "platform/kernel/IwBase.h"

class IwContext;
class IwSurface;

// The kernel's copy of a surface with analytic forms added where it recognises
// one under the same parameters: a bilinear, non-rational rectangle becomes a
// plane. A surface it does not recognise comes as a plain copy; an analytic
// surface as its copy. The caller owns the copy; an error for an empty surface.
IwStatus IwCopyAndAddAnalytics(IwContext& context, const IwSurface& surface, IwSurface*& copy);
