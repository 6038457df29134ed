#include "runtime/DialogServices.h"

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
