#include "ui/Dialog.h"

#include "runtime/IniFormat.h"
#include "runtime/Settings.h"
#include "runtime/WindowPlacement.h"
#include "ui/InterfaceSizes.h"
#include "ui/PopupWindowObject.h"
#include "ui/StringTables.h"
#include "ui/UIPanel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWebFrame>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace
{

const wchar_t* const c_DialogSizesSection = L"Dialog Sizes";
constexpr size_t c_MaxRememberedSize = 5000;

DialogManager* s_Manager = nullptr;
Dialog* s_ObjectPropertiesDialog = nullptr;

bool EqualsNoCase(const std::wstring& a, const wchar_t* b)
{
    return QString::fromStdWString(a).compare(QString::fromWCharArray(b), Qt::CaseInsensitive) == 0;
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix)
{
    const size_t length = std::wcslen(prefix);
    return text.size() >= length && EqualsNoCase(text.substr(0, length), prefix);
}

// "defaultWidth:26em": the size after the key and one separator; the key
// alone or an unreadable size gives nothing.
void ParseSizeItem(const std::wstring& item, size_t keyLength, size_t limit, size_t& size)
{
    if (item.size() <= keyLength + 1)
        return;
    size_t value = 0;
    if (ParseDefaultSize(item.substr(keyLength + 1), value))
        size = std::min(value, limit);
}

// The text after the first "name=" of the URL up to the next "&", decoded.
std::wstring UrlParameter(const std::wstring& url, const wchar_t* name)
{
    const std::wstring key = std::wstring(name) + L"=";
    const size_t start = url.find(key);
    if (start == std::wstring::npos)
        return std::wstring();
    const size_t from = start + key.size();
    const size_t end = url.find(L'&', from);
    const std::wstring raw = url.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
    return QUrl::fromPercentEncoding(QString::fromStdWString(raw).toUtf8()).toStdWString();
}

QSize AvailableLimit()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize();
    const QSize available = screen->availableSize();
    return QSize(available.width() * 7 / 8, available.height() * 7 / 8);
}

} // namespace

DialogOptions ParseDialogOptions(const std::wstring& options, const QSize& desktop)
{
    DialogOptions result;
    size_t start = 0;
    while (start <= options.size())
    {
        size_t end = options.find(L',', start);
        if (end == std::wstring::npos)
            end = options.size();
        const std::wstring item = options.substr(start, end - start);
        start = end + 1;
        if (item.empty())
            continue;
        if (EqualsNoCase(item, L"resizeable") || EqualsNoCase(item, L"resizable"))
            result.resizable = true;
        else if (EqualsNoCase(item, L"fixedWidth"))
            result.fixedWidth = true;
        else if (EqualsNoCase(item, L"fixedHeight"))
            result.fixedHeight = true;
        else if (EqualsNoCase(item, L"noCloseButton"))
            result.noCloseButton = true;
        else if (StartsWithNoCase(item, L"defaultWidth"))
            ParseSizeItem(item, 12, static_cast<size_t>(std::max(desktop.width(), 0)) * 7 / 8, result.defaultWidth);
        else if (StartsWithNoCase(item, L"defaultHeight"))
            ParseSizeItem(item, 13, static_cast<size_t>(std::max(desktop.height(), 0)) * 7 / 8,
                          result.defaultHeight);
    }
    if (result.fixedWidth && result.fixedHeight)
        result.resizable = false;
    if (!result.resizable)
        result.fixedWidth = result.fixedHeight = false;
    return result;
}

Qt::WindowFlags GetDialogWindowFlags(const DialogOptions& options)
{
    Qt::WindowFlags flags = Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    flags |= options.noCloseButton ? Qt::Window : (Qt::Dialog | Qt::WindowCloseButtonHint);
    if (options.resizable)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

Dialog::Dialog(QWidget* parent, const std::wstring& url, const std::wstring& options)
{
    m_Name = url.substr(0, url.find(L'?'));
    if (m_Name == L"ObjectPropertiesDialog.htm")
        s_ObjectPropertiesDialog = this;
    QSize desktop;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        desktop = screen->virtualSize();
    m_Options = ParseDialogOptions(options, desktop);
    if (parent && parent->windowModality() == Qt::WindowModal && parent->parentWidget())
        parent = parent->parentWidget();
    Initialize(parent, GetDialogWindowFlags(m_Options), url);
    if (!IsFreelyResizable())
        if (UIPanel* panel = GetUIPanel())
            panel->SetOwnerManagesScrollbars(true);
}

Dialog::~Dialog()
{
    if (s_ObjectPropertiesDialog == this)
        s_ObjectPropertiesDialog = nullptr;
}

void Dialog::OnBeforeInitialShowWindow()
{
    std::wstring title;
    if (QWebFrame* frame = GetFrame())
        title = frame->title().toStdWString();
    const std::wstring url = GetUrl();
    if (title.empty())
        title = UrlParameter(url, L"title");
    if (title.empty())
    {
        const std::wstring key = UrlParameter(url, L"titleid");
        if (!key.empty())
            title = GetText(key);
    }
    if (!title.empty())
        if (PopupWindowFrame* frame = GetFrameWidget())
            frame->setWindowTitle(QString::fromStdWString(title));
}

void Dialog::SizeToContent()
{
    PopupWindowFrame* frame = GetFrameWidget();
    UIPanel* panel = GetUIPanel();
    if (IsFreelyResizable() || !frame || !panel)
        return;
    const bool contentSized = !m_Options.resizable;
    int w = 0;
    int h = 0;
    if (contentSized)
    {
        const QSize first = panel->CalculateSize(true, true, 100, 100);
        const float c = std::sqrt(static_cast<float>(first.width()) * static_cast<float>(first.height()) / 1.618f);
        const QSize sized = panel->CalculateSize(true, true, static_cast<int>(std::floor(1.618f * c + 0.5f)),
                                                 static_cast<int>(std::floor(c + 0.5f)));
        w = sized.width();
        h = sized.height();
    }
    else if (m_Options.fixedWidth)
        w = panel->CalculateSize(true, false, 0, frame->height()).width();
    else
        h = panel->CalculateSize(false, true, frame->width(), 0).height();

    const QSize limit = AvailableLimit();
    if (limit.isValid())
    {
        const bool limitWidth = contentSized || m_Options.fixedWidth;
        const bool limitHeight = contentSized || m_Options.fixedHeight;
        if (limitWidth && w > limit.width())
        {
            panel->SetHorizontalScrollbar(true);
            w = limit.width();
        }
        if (limitHeight && h > limit.height())
        {
            panel->SetVerticalScrollbar(true);
            h = limit.height();
        }
        // A scroll bar just switched on has its width once the page is laid out again.
        panel->UpdateLayout();
        if (limitWidth && panel->HasVerticalScrollbar())
            w += panel->GetVerticalScrollbarWidth();
        if (limitHeight && panel->HasHorizontalScrollbar())
            h += panel->GetHorizontalScrollbarHeight();
    }
    if (contentSized)
        frame->setFixedSize(w, h);
    else if (m_Options.fixedWidth)
        frame->setFixedWidth(w);
    else
        frame->setFixedHeight(h);
}

void Dialog::OnInitialShowWindow()
{
    PopupWindowFrame* frame = GetFrameWidget();
    if (!frame)
        return;
    DialogManager* manager = GetDialogManager();
    if (m_Options.resizable)
    {
        QSize size(static_cast<int>(m_Options.defaultWidth), static_cast<int>(m_Options.defaultHeight));
        size_t width = 0;
        size_t height = 0;
        if (manager && manager->GetDialogSize(m_Name, width, height))
            size = QSize(std::max<int>(static_cast<int>(width), 100), std::max<int>(static_cast<int>(height), 40));
        if (QWidget* parent = frame->parentWidget())
            if (const QScreen* screen = ScreenFromRect(parent->frameGeometry()))
            {
                const QRect available = screen->availableGeometry();
                size = size.boundedTo(QSize(available.width() * 9 / 10, available.height() * 9 / 10));
            }
        frame->resize(size);
        UIPanel* panel = GetUIPanel();
        if (m_Options.fixedWidth && panel)
            frame->setMinimumSize(100, panel->CalculateSize(false, true, 0, 0).height());
        else if (m_Options.fixedHeight && panel)
            frame->setMinimumSize(panel->CalculateSize(true, false, 0, 0).width(), 40);
        else
            frame->setMinimumSize(100, 40);
    }
    else
        SizeToContent();

    QPoint position;
    if (m_Options.resizable && !m_Name.empty() && manager && manager->GetDialogPosition(m_Name, position) &&
        IsWindowCornerVisibleOnScreen(position))
    {
        frame->move(position);
        return;
    }
    if (!m_bPositionSet)
        CenterWindow(frame);
}

void Dialog::OnAfterInitialShowWindow()
{
    // Child windows follow their parent through the window manager's transient
    // relation, which the toolkit sets from the parent widget; a window-modal
    // frame gets it from its modality.
    PopupWindowFrame* frame = GetFrameWidget();
    if (!frame || frame->windowModality() == Qt::WindowModal || !frame->parentWidget())
        return;
    if (QWindow* window = frame->windowHandle())
        if (QWidget* parentWindow = frame->parentWidget()->window(); parentWindow && parentWindow->windowHandle())
            window->setTransientParent(parentWindow->windowHandle());
}

void Dialog::OnWindowClosed()
{
    CRefPtr<Dialog> keep(this);
    PopupWindowFrame* frame = GetFrameWidget();
    DialogManager* manager = GetDialogManager();
    if (manager && frame && m_Options.resizable && !frame->isMaximized() && !m_Name.empty())
    {
        manager->SetDialogPosition(m_Name, frame->pos());
        manager->SetDialogSize(m_Name, static_cast<size_t>(std::max(frame->width(), 0)),
                               static_cast<size_t>(std::max(frame->height(), 0)));
    }
    if (s_ObjectPropertiesDialog == this)
        s_ObjectPropertiesDialog = nullptr;
    if (manager)
        manager->DestroyPopupWindow(this);
}

void Dialog::OnLayoutChanged()
{
    if (!IsFreelyResizable())
        SizeToContent();
}

void Dialog::OnFrameResized(const QSize& size)
{
    if (UIPanel* panel = GetUIPanel())
        panel->setGeometry(0, 0, size.width(), size.height());
    if (m_Options.resizable && (m_Options.fixedWidth || m_Options.fixedHeight))
        SizeToContent();
}

DialogManager::DialogManager() = default;

DialogManager::~DialogManager()
{
    SaveDialogSizes();
}

void DialogManager::CreateDialogWindow(QWidget* parent, const std::wstring& url, const std::wstring& options,
                                       CRefPtr<Dialog>& out)
{
    CreatePopupWindow(parent, url, options, out);
}

Dialog* DialogManager::FindPopupWindow(const std::wstring& url) const
{
    std::wstring expanded;
    PopupWindow::ExpandPartialUrl(url, expanded);
    for (const CRefPtr<Dialog>& dialog : m_Popups)
        if (EqualsNoCase(dialog->GetUrl(), expanded.c_str()))
            return dialog.Get();
    return nullptr;
}

bool DialogManager::GetDialogSize(const std::wstring& name, size_t& width, size_t& height)
{
    if (name.empty())
        return false;
    LoadDialogSizes();
    const auto found = m_Sizes.find(name);
    if (found == m_Sizes.end())
        return false;
    width = static_cast<size_t>(found->second.width());
    height = static_cast<size_t>(found->second.height());
    return true;
}

void DialogManager::SetDialogSize(const std::wstring& name, size_t width, size_t height)
{
    LoadDialogSizes();
    if (width < 1 || width > c_MaxRememberedSize || height < 1 || height > c_MaxRememberedSize)
        return;
    m_Sizes[name] = QSize(static_cast<int>(width), static_cast<int>(height));
}

bool DialogManager::GetDialogPosition(const std::wstring& name, QPoint& position) const
{
    const auto found = m_Positions.find(name);
    if (found == m_Positions.end())
        return false;
    position = found->second;
    return true;
}

void DialogManager::SetDialogPosition(const std::wstring& name, const QPoint& position)
{
    m_Positions[name] = position;
}

void DialogManager::LoadDialogSizes()
{
    if (m_Loaded)
        return;
    m_Loaded = true;
    std::vector<std::pair<std::wstring, std::wstring>> lines;
    Settings.GetSection(c_DialogSizesSection, lines);
    for (const auto& [name, value] : lines)
    {
        std::vector<size_t> numbers;
        bool readable = true;
        size_t start = 0;
        while (start <= value.size() && readable)
        {
            size_t end = value.find(L',', start);
            if (end == std::wstring::npos)
                end = value.size();
            const std::wstring item = value.substr(start, end - start);
            start = end + 1;
            if (item.empty())
                continue;
            size_t number = 0;
            readable = item.size() <= 9 && std::all_of(item.begin(), item.end(), [](wchar_t ch) { return ch >= L'0' && ch <= L'9'; });
            for (const wchar_t ch : item)
                number = number * 10 + static_cast<size_t>(ch - L'0');
            numbers.push_back(number);
        }
        if (readable && numbers.size() == 2)
            SetDialogSize(name, numbers[0], numbers[1]);
    }
}

void DialogManager::SaveDialogSizes()
{
    if (m_Sizes.empty())
        return;
    std::vector<std::wstring> lines;
    for (const auto& [name, size] : m_Sizes)
    {
        std::wstring line;
        MakeIniNameValue(name, std::to_wstring(size.width()) + L"," + std::to_wstring(size.height()), line);
        lines.push_back(line);
    }
    Settings.SetSection(c_DialogSizesSection, lines);
}

DialogManager* GetDialogManager()
{
    return s_Manager;
}

void SetDialogManager(DialogManager* manager)
{
    s_Manager = manager;
}

void GetDialogs(std::list<Dialog*>& out)
{
    if (s_Manager)
        s_Manager->GetPopupWindows(out);
}

bool IsDialog(QWidget* widget)
{
    return GetDialog(widget) != nullptr;
}

Dialog* GetDialog(QWidget* widget)
{
    return s_Manager ? s_Manager->FindPopupWindow(widget) : nullptr;
}

Dialog* GetDialogWithFocus()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? GetDialog(focus->window()) : nullptr;
}

Dialog* GetModalDialog()
{
    std::list<Dialog*> dialogs;
    GetDialogs(dialogs);
    // Undo asks without an application object too: then there are no dialogs.
    if (dialogs.empty())
        return nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    for (Dialog* dialog : dialogs)
    {
        IPopupWindowObject* object = dialog->GetWindowObject();
        PopupWindowFrame* frame = dialog->GetFrameWidget();
        if (object && object->IsModalLoopRunning() && frame && frame->isEnabled() && (!modal || modal == frame))
            return dialog;
    }
    return nullptr;
}

bool IsQtModalDialogActive()
{
    if (GetModalDialog())
        return false;
    return qApp && QApplication::activeModalWidget() != nullptr;
}

Dialog* GetObjectPropertiesDialog()
{
    return s_ObjectPropertiesDialog;
}
