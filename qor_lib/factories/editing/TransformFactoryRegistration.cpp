#include "factories/editing/TransformFactoryRegistration.h"

#include "commands/CommandLink.h"
#include "commands/FactoryRegistry.h"
#include "database/TransformProxies.h"
#include "factories/editing/AlignFactory.h"
#include "factories/editing/ExplodeMoveFactory.h"
#include "factories/editing/MirrorFactory.h"
#include "factories/editing/MoveFactory.h"
#include "factories/editing/ObjectFrameFactories.h"
#include "factories/editing/OrientFactories.h"
#include "factories/editing/RotateFactories.h"
#include "factories/editing/ScaleFactories.h"

void RegisterTransformFactories()
{
    RegisterFactoryClass(L"move", &FactoryCreator<MoveFactory>);
    RegisterFactoryClass(L"copy", &FactoryCreator<CopyFactory>);
    RegisterFactoryClass(L"drag", &FactoryCreator<DragFactory>);
    RegisterFactoryClass(L"explodemove", &FactoryCreator<ExplodeMoveFactory>);
    RegisterFactoryClass(L"rotate", &FactoryCreator<RotateFactory>);
    RegisterFactoryClass(L"rotateaxis", &FactoryCreator<RotateAxisFactory>);
    RegisterFactoryClass(L"scale", &FactoryCreator<ScaleFactory>);
    RegisterFactoryClass(L"scale2d", &FactoryCreator<Scale2DFactory>);
    RegisterFactoryClass(L"scale1d", &FactoryCreator<Scale1DFactory>);
    RegisterFactoryClass(L"scalenonuniform", &FactoryCreator<ScaleNonUniformFactory>);
    RegisterFactoryClass(L"mirror", &FactoryCreator<MirrorFactory>);
    RegisterFactoryClass(L"align", &FactoryCreator<AlignFactory>);
    RegisterFactoryClass(L"objectframescale", &FactoryCreator<ObjectFrameScaleFactory>);
    RegisterFactoryClass(L"objectframerotate", &FactoryCreator<ObjectFrameRotateFactory>);
    RegisterFactoryClass(L"objectframerotatewheel", &FactoryCreator<ObjectFrameRotateWheelFactory>);
    RegisterFactoryClass(L"orient", &FactoryCreator<OrientFactory>);
    RegisterFactoryClass(L"orientlinetoline", &FactoryCreator<OrientLineToLineFactory>);

    CommandLink& link = GetCommandLink();
    link.addBRepTransformProxy = [](BRep* brep, const BaseMatrix<double>& transform,
                                    const BaseMatrix<double>& normals, bool selected)
    {
        AddTransformProxy(brep, transform, normals, selected);
        return true;
    };
    link.addCurveTransformProxy = [](Curve* curve, const BaseMatrix<double>& transform, bool selected)
    {
        AddTransformProxy(curve, transform, selected);
        return true;
    };
}

namespace
{
const bool s_Registered = (RegisterTransformFactories(), true);
} // namespace
