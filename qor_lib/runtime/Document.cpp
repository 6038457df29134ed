#include "runtime/Document.h"

#include "runtime/EventLoop.h"
#include "runtime/SystemServices.h"

#include <algorithm>

namespace
{
QorDocument* s_pDoc = nullptr;
// Set once a document was taken down: nothing may bring an empty one back by asking for it.
bool s_bDocumentDestroyed = false;

template <typename T> void Unregister(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
} // namespace

bool QorDocument::Init(const std::wstring& fileToOpen, const std::wstring& startupScript, bool showWindow)
{
    if (!s_pDoc)
    {
        s_bDocumentDestroyed = false;
        new QorDocument({fileToOpen, startupScript, showWindow});
    }
    return s_pDoc->m_bInitialized;
}

void QorDocument::Destroy()
{
    if (!s_pDoc)
        return;
    delete s_pDoc;
    s_bDocumentDestroyed = true;
}

QorDocument* QorDocument::Current()
{
    return s_pDoc;
}

QorDocument* GetQorDocument()
{
    if (!s_pDoc && !s_bDocumentDestroyed)
        QorDocument::Init(std::wstring(), std::wstring(), false);
    return s_pDoc;
}

QorDocument::QorDocument(const QorDocumentStartInfo& startInfo)
{
    // The components built next reach each other through GetQorDocument.
    s_pDoc = this;
    m_bInitialized = Build(startInfo);
}

bool QorDocument::Build(const QorDocumentStartInfo& startInfo)
{
    // Runs the installed steps from first to last inclusive; false at the first that fails.
    auto steps = [&](DocumentBuildStep first, DocumentBuildStep last)
    {
        for (int i = int(first); i <= int(last); ++i)
        {
            const DocumentBuildFunction& function = GetDocumentBuildStep(DocumentBuildStep(i));
            if (function && !function(startInfo))
                return false;
        }
        return true;
    };
    SetMaxProcessMemoryUse();
    if (!steps(DocumentBuildStep::StartupWorkingDirectory, DocumentBuildStep::MainWindow))
        return false;
    ConnectEventLoopWaitTime();
    return steps(DocumentBuildStep::MenuBar, DocumentBuildStep::Renderer);
}

QorDocument::~QorDocument()
{
    for (size_t i = 0; i < size_t(DocumentTeardownStep::Count); ++i)
        if (const DocumentTeardownFunction& function = GetDocumentTeardownStep(DocumentTeardownStep(i)))
            function();
    s_pDoc = nullptr;
}

void QorDocument::SetCursor(QWidget* widget)
{
    widget->setCursor(m_Cursor);
}

void QorDocument::UpdateCursor()
{
    for (QorWidget* widget : m_Widgets)
        SetCursor(widget);
}

void QorDocument::SetBusyCursor(bool busy)
{
    m_bBusy = busy;
}

QorWidget::QorWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    if (WindowObjectFactory factory = GetWindowObjectFactory())
        m_WindowObject = factory(this);
    if (QorDocument* document = GetQorDocument())
        document->GetWidgets().push_back(this);
}

QorWidget::~QorWidget()
{
    if (QorDocument* document = QorDocument::Current())
        Unregister(document->GetWidgets(), this);
    m_WindowObject.reset();
}
