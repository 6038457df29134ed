/*
 * One blocking call runs a whole drag: the picker is bound to the factory's input, and the way its
 * wait ends decides between Commit and Cancel.
 */
#include "picking/FactoryPointDrag.h"

#include "commands/GeometryFactory.h"
#include "picking/PointPicker.h"

bool DragFactoryPoint(GeometryFactoryBase& factory, size_t pointInput,
                      const std::function<void(PointPicker&)>& configure)
{
    CRefPtr<PointPicker> picker(CreatePointPicker());
    picker->BindResultPt(factory.GetInput(pointInput));
    // The press that began the drag came before the wait.
    picker->finishOnMouseUp = true;
    // Called after the defaults above, so configure can still override them.
    configure(*picker);
    const bool finished = picker->WaitForEvent() && picker->GetEventState() == WaitableEvent_Finished;
    if (finished)
        factory.Commit();
    else
        factory.Cancel();
    return finished;
}
