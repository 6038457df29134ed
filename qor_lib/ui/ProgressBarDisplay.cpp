// The command area as the display of a worker thread's progress: the progress page is pushed onto the
// command area's page stack, its "progressbar" element takes the percentages, and running out of memory
// shows the command area's memory warning in place of the bar.

#include "commands/CommandLink.h"
#include "commands/CommandUILink.h"
#include "runtime/WorkerThreadProgress.h"
#include "script/Variant.h"

namespace
{
const wchar_t* const c_ProgressBar = L"progressbar";

class CommandAreaProgressDisplay : public ProgressDisplay
{
public:
    void PushPage(const std::wstring& page) override
    {
        if (CommandUIContainerInterface* container = GetCommandUIContainer())
            container->PushUI(page);
    }
    void PopPage() override
    {
        if (CommandUIContainerInterface* container = GetCommandUIContainer())
            container->PopUI();
    }
    void SetProgressBarValue(int percent) override
    {
        if (CommandUIContainerInterface* container = GetCommandUIContainer())
            container->SetElementProperty(c_ProgressBar, L"value", QorVariant(int32_t(percent)));
    }
    void ShowOutOfMemory() override
    {
        CommandLinkCall::ShowMemoryWarning(true);
        if (CommandUIContainerInterface* container = GetCommandUIContainer())
            container->SetElementDisplay(c_ProgressBar, L"none");
    }
};

const bool s_Installed = []
{
    static CommandAreaProgressDisplay display;
    SetProgressDisplay(&display);
    return true;
}();
} // namespace
