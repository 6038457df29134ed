#pragma once

// The link between one page frame's scripts and native code.  Page scripts
// reach native objects through a bridge object and a small script shim added
// to the frame (again after every page load); native code reads and calls
// page objects by evaluating the shim's functions.  Values cross as JSON text
// (see PageShim.cpp for the encoding).

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWebFrame;

// The native side of the bridge: native objects by handle.  Every value is
// one encoded value as JSON text; a result may be a thrown error.  Keys are
// member names as the page's class prototypes name them.
class PageObjectHost
{
public:
    virtual ~PageObjectHost() = default;

    virtual QString Get(double handle, const QString& key) = 0;
    virtual QString Set(double handle, const QString& key, const QString& value) = 0;
    // An empty key calls the object itself.
    virtual QString Call(double handle, const QString& key, const QString& arguments) = 0;
    // Subscribes the page function to the changes of the object's named property.
    virtual QString Watch(double handle, const QString& name, const QString& callback) = 0;
    // The page let one appearance of the handle go.
    virtual void Released(double handle) = 0;
    // The page was replaced or its frame is gone: every handle it held is gone.
    virtual void PageCleared() = 0;
};

class PageScriptChannel : public std::enable_shared_from_this<PageScriptChannel>
{
public:
    // The frame's channel, made with the host from makeHost when it has none yet;
    // null for a null frame.
    using HostFactory =
        std::unique_ptr<PageObjectHost> (*)(const std::shared_ptr<PageScriptChannel>& channel);
    static std::shared_ptr<PageScriptChannel> ForFrame(QWebFrame* frame, HostFactory makeHost);

    ~PageScriptChannel();
    PageScriptChannel(const PageScriptChannel&) = delete;
    PageScriptChannel& operator=(const PageScriptChannel&) = delete;

    // False once the frame is gone.
    bool IsAlive() const;
    // Counts page loads, so that handles of an earlier page are not used on a later one.
    int GetGeneration() const { return m_Generation; }
    QWebFrame* GetFrame() const;
    PageObjectHost* GetHost() const { return m_Host.get(); }
    // Called each time the shim has been added to a new page of the frame,
    // before the page's own scripts run: the place to give the page globals.
    void SetInstalledCallback(std::function<void()> callback) { m_Installed = std::move(callback); }

    // Runs page script; its result as text, empty when the frame is gone or
    // the stack is too nearly exhausted to enter the page.
    QString Evaluate(const QString& script) const;
    // Runs a call of the shim whose result is one encoded value.  When the page
    // cannot answer (the stack is exhausted, or the script ran past its time
    // limit and was ended) the result is a thrown error saying so, never a
    // value; empty when the frame is gone.
    QString Call(const QString& script) const;

    // Gives the page a release token for one appearance of a native object's
    // handle; returns the name of the window property that holds it until the
    // page's shim takes it.  The page's collector deletes the token when the
    // page lets the object go, and the handle comes back through Released, on
    // the next bridge call or event (never inside the collection itself).
    QString AddReleaseToken(double handle);
    // Hands the handles whose tokens went to the host now.
    void FlushReleases();

private:
    struct Private;
    friend class PageReleaseToken;

    PageScriptChannel();
    void InstallInPage();
    void ClearPage();
    void QueueRelease(int generation, double handle);

    std::unique_ptr<Private> m_Private;
    std::unique_ptr<PageObjectHost> m_Host;
    std::function<void()> m_Installed;
    int m_Generation = 0;
    int m_NextToken = 0;
};

// Quotes text as a script string literal.
QString QuoteForPageScript(const QString& text);
