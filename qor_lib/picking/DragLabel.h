#pragma once

// The text that follows the moving point of a direct drag, naming the object snap the drag started from.
// It shows while the dragged point snaps to nothing else (or only to an "On" snap along a straight snap),
// drawn at half the opacity of ordinary labels, and leaves the document with the label.  A plain value
// owned by the drag on its stack; main thread only.

#include "objects/PointObject.h"
#include "picking/PointPickerCallbacks.h"
#include "runtime/Point.h"

#include <memory>
#include <string>

class PointPicker;

class DragLabel
{
public:
    // The label code of the drag label: tag image alpha 103, text alpha 68.
    static constexpr uint16_t c_LabelCode = 17511;

    DragLabel() = default;
    DragLabel(const DragLabel&) = delete;
    DragLabel& operator=(const DragLabel&) = delete;
    ~DragLabel();

    // Follows the picker's point after each update; nothing with no picker or no text.
    void Initialize(const std::wstring& text, PointPicker* picker);
    // Shown at the picker's point, or hidden when the point snapped to something else.
    void CallbackFunc(PointPicker* picker);
    void ShowLabel(const BasePoint3D<double>& point);
    void HideLabel();
    void RemoveLabel();

    const PointObject* GetLabelPoint() const { return m_LabelPoint.Get(); }

private:
    using Thunk = PointPickerCallbackThunk<DragLabel>;

    std::wstring m_Text;
    CRefPtr<PointObject> m_LabelPoint;
    CRefPtr<PointPicker> m_Picker;
    CRefPtr<Thunk> m_Callback;
    std::shared_ptr<int> m_LifeToken = std::make_shared<int>(0);
};
