#pragma once

// The link between one page frame's scripts and native code.  Page scripts
// reach native objects through a bridge object and a small script shim added
// to the frame (again after every page load); native code reads and calls
// page objects by evaluating the shim's functions.  Values cross as JSON text
// (see PageShim.cpp for the encoding).

#include <QString>

#include <memory>

class QWebFrame;

// The native side of the bridge: native objects by handle.  Every value is
// one encoded value as JSON text; a result may be a thrown error.
class PageObjectHost
{
public:
    virtual ~PageObjectHost() = default;

    // {"callable": bool, "methods": [names], "properties": [{"name", "get", "set"}]}
    virtual QString Describe(double handle) = 0;
    virtual QString Get(double handle, const QString& name) = 0;
    virtual QString Set(double handle, const QString& name, const QString& value) = 0;
    // An empty name calls the object itself.
    virtual QString Call(double handle, const QString& name, const QString& arguments) = 0;
    // The page was replaced: every handle it held is gone.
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

    // Runs page script; its result as text, empty when the frame is gone.
    QString Evaluate(const QString& script) const;

private:
    struct Private;

    PageScriptChannel();
    void InstallInPage();

    std::unique_ptr<Private> m_Private;
    std::unique_ptr<PageObjectHost> m_Host;
    int m_Generation = 0;
};

// Quotes text as a script string literal.
QString QuoteForPageScript(const QString& text);
