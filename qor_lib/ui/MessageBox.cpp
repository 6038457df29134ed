#include "ui/MessageBox.h"

#include "runtime/DialogServices.h"
#include "script/Variant.h"
#include "ui/Dialog.h"

#include <QUrl>

std::wstring EncodeUrlParameter(const std::wstring& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdWString(value))).toStdWString();
}

bool QorMessageBox(const MessageBoxParams& params, QorVariant* result)
{
    DialogManager* manager = GetDialogManager();
    if (!manager)
        return false;
    std::wstring url = L"qor://ui/MessageBoxDialog.htm";
    if (!params.titleId.empty())
        url += L"?titleid=" + EncodeUrlParameter(params.titleId);
    else if (!params.title.empty())
        url += L"?title=" + EncodeUrlParameter(params.title);
    CRefPtr<Dialog> dialog;
    manager->CreateDialogWindow(GetMainWindowWidget(), url, std::wstring(), dialog);
    if (!dialog)
        return false;
    if (!params.msgId.empty())
        dialog->SetScriptGlobal(L"msgid", QorVariant(params.msgId));
    else if (!params.msg.empty())
        dialog->SetScriptGlobal(L"msg", QorVariant(params.msg));
    const int flags = params.flags == 0 ? c_MessageBoxOK : params.flags;
    if (flags & c_MessageBoxOK)
        dialog->SetScriptGlobal(L"use_ok", QorVariant(true));
    if (flags & c_MessageBoxRetry)
        dialog->SetScriptGlobal(L"use_retry", QorVariant(true));
    if (flags & c_MessageBoxCancel)
        dialog->SetScriptGlobal(L"use_cancel", QorVariant(true));
    if (flags & c_MessageBoxWarning)
        dialog->SetScriptGlobal(L"use_warningicon", QorVariant(true));
    QorVariant value;
    if (!dialog->DoModal(value))
        return false;
    if (result)
        *result = value;
    return true;
}

bool EditNameDialog(const std::wstring& titleKey, const std::wstring& name, std::wstring& newName)
{
    DialogManager* manager = GetDialogManager();
    if (!manager)
        return false;
    std::wstring url = L"EditNameDialog.htm";
    if (!titleKey.empty())
        url += L"?titleid=" + EncodeUrlParameter(titleKey);
    CRefPtr<Dialog> dialog;
    manager->CreateDialogWindow(GetMainWindowWidget(), url, L"resizeable,defaultWidth:26em,fixedHeight", dialog);
    if (!dialog)
        return false;
    dialog->SetScriptGlobal(L"nameval", QorVariant(name));
    QorVariant value;
    const bool answered = dialog->DoModal(value) && value.GetKind() == QorVariant::KindString;
    if (answered)
        newName = value.GetText();
    if (PopupWindowFrame* frame = dialog->GetFrameWidget())
        frame->close();
    return answered;
}
