#include "commands/FactoryRegistry.h"
#include "factories/deform/FlowFactory.h"
#include "factories/deform/TwistFactory.h"

namespace
{
// Installs the deformation commands under their registered names when the library loads.
void RegisterDeformFactories()
{
    RegisterFactoryClass(L"flow", &FactoryCreator<FlowFactory>);
    RegisterFactoryClass(L"twist", &FactoryCreator<TwistFactory>);
}

const bool s_Registered = (RegisterDeformFactories(), true);
} // namespace
