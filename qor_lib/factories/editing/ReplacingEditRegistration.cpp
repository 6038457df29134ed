// Installs the editing commands that replace objects with new ones in the factory registry when the
// library loads.

#include "commands/FactoryRegistry.h"
#include "factories/editing/DeleteFactory.h"
#include "factories/editing/ExtendFactory.h"
#include "factories/editing/FlipFactory.h"
#include "factories/editing/JoinFactory.h"
#include "factories/editing/MergeFactory.h"
#include "factories/editing/RebuildCurveFactory.h"
#include "factories/editing/RemoveDuplicatesFactory.h"
#include "factories/editing/SeparateFactory.h"
#include "factories/editing/ShrinkTrimmedSrfFactory.h"
#include "factories/editing/TrimFactory.h"

namespace
{
// T needs a static GetFactoryName, since the name is wanted before an instance exists.
template <class T> void Register()
{
    RegisterFactoryClass(T::GetFactoryName(), &FactoryCreator<T>);
}

// The value itself is not used; initializing it runs the lambda, which makes the registrations as
// the library's static objects are set up. A new command of this group needs its header above and
// a line in this list.
const bool s_Registered = []
{
    Register<JoinFactory>();
    Register<SeparateFactory>();
    Register<ShrinkTrimmedSrfFactory>();
    Register<MergeFactory>();
    Register<RemoveDuplicatesFactory>();
    Register<FlipFactory>();
    Register<ExtendFactory>();
    Register<TrimFactory>();
    Register<RebuildCurveFactory>();
    Register<DeleteFactory>();
    return true;
}();
} // namespace
