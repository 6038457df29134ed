#include "ui/CommandUIContainerElement.h"

#include "commands/CommandUIContainer.h"
#include "ui/ElementRegistry.h"

namespace
{

[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:CommandUIContainer", &RegisterElementHelper<CommandUIContainerElement>::Construct),
     true);

} // namespace

CommandUIContainerElement::CommandUIContainerElement() = default;

CommandUIContainerElement::~CommandUIContainerElement()
{
    Uninstall();
}

void CommandUIContainerElement::OnContentReady()
{
    const QWebElement element = GetWebElement();
    if (element.isNull())
        return;
    m_Container = std::make_unique<CommandUIContainer>(element);
    SetCommandUIContainer(m_Container.get());
}

void CommandUIContainerElement::OnInsertedIntoDocument()
{
    if (m_Container && !GetCommandUIContainer())
        SetCommandUIContainer(m_Container.get());
}

void CommandUIContainerElement::OnRemovedFromDocument()
{
    if (m_Container && GetCommandUIContainer() == m_Container.get())
        SetCommandUIContainer(nullptr);
}

void CommandUIContainerElement::Uninstall()
{
    OnRemovedFromDocument();
    m_Container.reset();
}
