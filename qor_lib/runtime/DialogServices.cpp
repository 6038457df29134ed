#include "runtime/DialogServices.h"

#include "runtime/ModalState.h"

#include <utility>

namespace
{
DialogServices s_Services;
}

void SetDialogServices(DialogServices services)
{
    s_Services = std::move(services);
}

std::wstring GetDialogText(const std::wstring& key)
{
    return s_Services.getText ? s_Services.getText(key) : key;
}

bool GetRememberedDialogSize(const std::wstring& name, int& width, int& height)
{
    return s_Services.getDialogSize && s_Services.getDialogSize(name, width, height);
}

void RememberDialogSize(const std::wstring& name, int width, int height)
{
    if (s_Services.setDialogSize)
        s_Services.setDialogSize(name, width, height);
}

int ShowMessageBox(const std::wstring& titleKey, const std::wstring& message, int flags)
{
    if (s_Services.messageBox)
        return s_Services.messageBox(titleKey, message, flags);
    QtMessageBox(message, GetDialogText(titleKey));
    return c_MessageBoxOK;
}

QWidget* GetDialogParentWindow()
{
    if (s_Services.getModalDialogWindow)
        if (QWidget* window = s_Services.getModalDialogWindow())
            return window;
    return GetMainWindowWidget();
}

QWidget* GetMainWindowWidget()
{
    return s_Services.getMainWindow ? s_Services.getMainWindow() : nullptr;
}

void ClearActiveAndHovered()
{
    if (s_Services.clearActiveAndHovered)
        s_Services.clearActiveAndHovered();
}
