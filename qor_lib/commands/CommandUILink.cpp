#include "commands/CommandUILink.h"

namespace
{
CommandUIContainerInterface* s_pContainer = nullptr;
}

// Never destroyed: commands ending at exit still call through it.
CommandUILink& GetCommandUILink()
{
    static CommandUILink* link = new CommandUILink;
    return *link;
}

void SetCommandUIContainer(CommandUIContainerInterface* container)
{
    s_pContainer = container;
}

CommandUIContainerInterface* GetCommandUIContainer()
{
    return s_pContainer;
}

void PushUI(const std::wstring& url)
{
    if (s_pContainer)
        s_pContainer->PushUI(url);
}

void PopUI()
{
    if (s_pContainer)
        s_pContainer->PopUI();
}
