#include "ui/TextInput.h"

#include "ui/ElementRegistry.h"

#include <QKeyEvent>

namespace
{
[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:TextInput", &RegisterElementHelper<TextInput>::Construct), true);
} // namespace

TextInput::TextInput()
{
    SetFlyoutPage(std::wstring());
}

void TextInput::ActivateInline(const std::wstring& text)
{
    TextInputBase::ActivateInline(text);
    if (!text.empty())
        GetPropertyChangeEventSource().NotifyChanged(L"value");
}

void TextInput::OnKeyPressEvent(QKeyEvent* event, bool& handled, bool& stop)
{
    CRefPtr<WebKitControl> keep(this);
    const bool focused = HasFocus();
    TextInputBase::OnKeyPressEvent(event, handled, stop);
    if (focused && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        FireEvent(L"enter", false, false);
}

void TextInput::Commit()
{
    FireCommandUIEvent();
    FireOnValueChange();
}

void TextInput::OnEdited()
{
    TextInputBase::OnEdited();
    const std::wstring text = GetText();
    if (text != m_LastText)
    {
        m_LastText = text;
        GetPropertyChangeEventSource().NotifyChanged(L"value");
    }
}
