// Gives the construction-plane command the orientation picker it places the new plane with.

#include "picking/OrientationPicker.h"
#include "views/OrientationPickerLink.h"
#include "views/ViewLinks.h"

#include <memory>

namespace
{
// The command holds the picker for its run; the picker's waits and display are its own.
class CommandOrientationPicker final : public OrientationPickerInterface
{
public:
    CommandOrientationPicker() : m_Picker(CreateOrientationPicker()) {}

    void SetDefaultFrame(const BaseParamPlane<double>& frame) override { m_Picker->SetDefaultFrame(frame); }
    bool WaitForEvent() override { return m_Picker->WaitForEvent(); }
    bool IsFinished() const override { return m_Picker->IsFinished(); }
    bool IsDone() const override { return m_Picker->IsDone(); }
    bool IsUIEvent(const wchar_t* name) const override { return m_Picker->IsUIEvent(name); }
    void InitEditAxisStage() override { m_Picker->InitEditAxisStage(); }
    BaseParamPlane<double> GetFrame() const override { return m_Picker->GetFrame(); }

private:
    const CRefPtr<OrientationPicker> m_Picker;
};

[[maybe_unused]] const bool s_Installed = []
{
    GetViewLinks().createOrientationPicker = []() -> std::unique_ptr<OrientationPickerInterface>
    { return std::make_unique<CommandOrientationPicker>(); };
    return true;
}();
} // namespace
