#pragma once

// "qor:CommandUIContainer": the side pane's command area.  Once its content is
// in place it makes the command area over itself and installs it for the
// command manager; it takes it away again when it leaves the document or goes.

#include "ui/WebKitControl.h"

#include <memory>

class CommandUIContainer;

class CommandUIContainerElement : public WebKitControl
{
public:
    CommandUIContainerElement();
    ~CommandUIContainerElement() override;

    CommandUIContainer* GetContainer() const { return m_Container.get(); }

protected:
    void OnContentReady() override;
    void OnInsertedIntoDocument() override;
    void OnRemovedFromDocument() override;

private:
    void Uninstall();

    std::unique_ptr<CommandUIContainer> m_Container;
};
