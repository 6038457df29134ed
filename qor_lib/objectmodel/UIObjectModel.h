#pragma once

// qor.ui: the user-interface preferences (language, font, number display, pane placement, recent files),
// kept in the settings sections "UI", "Recent Files" and "Scene Browser".  One instance, made by the root
// object after the settings file has been read; its settings are written back only at shutdown.  Main
// thread only.

#include "database/FileNameOptions.h"
#include "script/Scriptable.h"

#include <cstdint>
#include <list>
#include <string>

class QWebElement;

class UIObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(UIObjectModel)

public:
    struct RecentFileInfo
    {
        RecentFileInfo() = default;
        RecentFileInfo(const std::wstring& path, OpenBehavior_Type behavior) : path(path), behavior(behavior) {}
        std::wstring path;
        OpenBehavior_Type behavior = OpenBehavior_Normal;
    };

    enum SceneBrowserPosition
    {
        SceneBrowser_Adjacent = 0,
        SceneBrowser_Inside = 1,
        SceneBrowser_Opposite = 2,
    };

    // Reads "Language.ini" from the UI folder (or the file given), then the settings.
    UIObjectModel();
    explicit UIObjectModel(const std::wstring& languageIniPath);
    ~UIObjectModel() override;

    void SaveSettings();

    // Records an opened or saved file as the newest entry (an entry of the same path, ignoring case, goes).
    void AddRecentFile(const std::wstring& path, OpenBehavior_Type behavior);
    // Drops entries whose file is gone (with checkExistence; files on network file systems are kept
    // unchecked), then the oldest entries beyond the limit.
    void PruneRecentFiles(bool checkExistence);
    const std::list<RecentFileInfo>& GetRecentFiles() const { return m_RecentFiles; }

    bool SidePaneOnLeft() const;
    // Drops the renderer's interface-font texture and gives every page outside dialogs the font.
    void UpdateFont();
    // The element's inline style takes the interface font's family and size.
    void UpdateFont(QWebElement& element) const;

    const std::wstring& GetLanguage() const { return m_Language; }
    const std::wstring& GetLanguageSuffix() const { return m_LanguageSuffix; }
    float GetFontSize() const { return m_FontSize; }
    const std::wstring& GetFontName() const { return m_FontName; }
    int GetDecimalPlaces() const { return m_DecimalPlaces; }
    bool GetShowTrailingZeros() const { return m_ShowTrailingZeros; }
    int GetFractionalDisplayPrecision() const { return m_FractionalDisplayPrecision; }
    bool GetShowViewportDisplayTime() const { return m_ShowViewportDisplayTime; }
    SceneBrowserPosition GetSceneBrowserPosition() const { return m_SceneBrowserPosition; }
    bool GetShowBrowserPane() const { return m_ShowBrowserPane; }
    bool GetHighlightActiveStyleRow() const { return m_HighlightActiveStyleRow; }
    bool GetEnableSelectionSubTypes() const { return m_EnableSelectionSubTypes; }
    bool GetSelectShownObjects() const { return m_SelectShownObjects; }
    bool GetSelectUnlockedObjects() const { return m_SelectUnlockedObjects; }
    bool GetKeepFlyoutsInsideWindow() const { return m_KeepFlyoutsInsideWindow; }
    bool GetDisableNumericInputFlyout() const { return m_DisableNumericInputFlyout; }
    bool GetCommandLineTypeTextEntry() const { return m_CommandLineTypeTextEntry; }
    bool GetTreatSpaceAsEnter() const { return m_TreatSpaceAsEnter; }

    QorVariant get_fontSize();
    void put_fontSize(QorVariant& value);
    QorVariant get_fontName();
    void put_fontName(QorVariant& value);
    QorVariant get_systemDPI();
    QorVariant get_language();
    void put_language(QorVariant& value);
    QorVariant getAvailableLanguages(MethodArgs& args);
    QorVariant get_numDecimalPlaces();
    void put_numDecimalPlaces(QorVariant& value);
    QorVariant get_showTrailingZeros();
    void put_showTrailingZeros(QorVariant& value);
    QorVariant get_fractionalDisplayPrecision();
    void put_fractionalDisplayPrecision(QorVariant& value);
    QorVariant get_showViewportDisplayTime();
    void put_showViewportDisplayTime(QorVariant& value);
    QorVariant get_maxNumRecentFiles();
    void put_maxNumRecentFiles(QorVariant& value);
    QorVariant getRecentFiles(MethodArgs& args);
    QorVariant get_sidePanePosition();
    void put_sidePanePosition(QorVariant& value);
    QorVariant get_browserPosition();
    void put_browserPosition(QorVariant& value);
    QorVariant get_showBrowserPane();
    void put_showBrowserPane(QorVariant& value);
    QorVariant get_maximizeToFullScreen();
    void put_maximizeToFullScreen(QorVariant& value);

    // Panels, pages, dialogs, menus, pickers, the picked-point history, viewports and texts.
    QorVariant get_mainWindow();
    QorVariant get_sidePane();
    QorVariant get_commandBar();
    QorVariant getUIPanel(MethodArgs& args);
    QorVariant getUIPanels(MethodArgs& args);
    QorVariant findElement(MethodArgs& args);
    QorVariant getScreenRect(MethodArgs& args);
    QorVariant reloadPanels(MethodArgs& args);
    QorVariant updateBrowser(MethodArgs& args);
    QorVariant compactCommandPalettes(MethodArgs& args);
    // The properties panel and the scene browser, null while they are not built.
    QorVariant get_propertiesPanel();
    QorVariant get_sceneBrowser();
    QorVariant loadCommandUI(MethodArgs& args);
    QorVariant clearCommandUI(MethodArgs& args);
    QorVariant get_commandUI();
    QorVariant get_commandDialog();
    QorVariant beginUIUpdate(MethodArgs& args);
    QorVariant showUI(MethodArgs& args);
    QorVariant hideUI(MethodArgs& args);
    QorVariant endUIUpdate(MethodArgs& args);
    QorVariant bindUIToInput(MethodArgs& args);
    QorVariant bindPropertyChangeFunc(MethodArgs& args);
    QorVariant fireUIEvent(MethodArgs& args);
    QorVariant alert(MethodArgs& args);
    QorVariant createDialog(MethodArgs& args);
    QorVariant showMenu(MethodArgs& args);
    QorVariant createPointPicker(MethodArgs& args);
    // A new background-image editor, which the script waits on.
    QorVariant createBackgroundImageEditor(MethodArgs& args);
    // Objects (an object list), a geometry factory and the index of its orientation-list input.
    QorVariant createOrientationEditor(MethodArgs& args);
    QorVariant createPointStreamPicker(MethodArgs& args);
    QorVariant createObjectPicker(MethodArgs& args);
    QorVariant createOrientationPicker(MethodArgs& args);
    QorVariant getLastOrientationPickerFrame(MethodArgs& args);
    QorVariant getActivePointPicker(MethodArgs& args);
    QorVariant getLastPickedPoint(MethodArgs& args);
    QorVariant removeLastPickedPoint(MethodArgs& args);
    QorVariant clearPickedPoints(MethodArgs& args);
    QorVariant addPickedPoint(MethodArgs& args);
    QorVariant getViewportUnderMouse(MethodArgs& args);
    QorVariant getLastClickedViewport(MethodArgs& args);
    QorVariant getActiveViewport(MethodArgs& args);
    QorVariant redrawViewports(MethodArgs& args);
    QorVariant getText(MethodArgs& args);
    QorVariant getTemplatedText(MethodArgs& args);
    QorVariant formatString(MethodArgs& args);
    QorVariant formatNumber(MethodArgs& args);
    QorVariant formatFeetInches(MethodArgs& args);
    QorVariant formatCoordinate(MethodArgs& args);
    QorVariant htmlEntities(MethodArgs& args);

private:
    void ReadLanguageFile(const std::wstring& path);
    void LoadSettings();
    void ChooseFont();
    // The text drawn in the viewports (labels, snap names) is set in the interface's font.
    void ApplyFontToViewportText() const;
    // Stores the value and tells the property's receivers; false when it was the value already.
    template <typename T> bool Change(T& field, const T& value, const wchar_t* name);
    void SetShowBrowserPane(bool show);

    std::wstring m_DefaultLanguage;
    std::wstring m_LanguageSuffix;
    std::wstring m_DefaultFont;
    std::wstring m_Language = L"English";
    float m_FontSize = 12;
    std::wstring m_FontName;
    bool m_MaximizeToFullScreen = false;
    int m_DecimalPlaces = 2;
    bool m_ShowTrailingZeros = false;
    int m_FractionalDisplayPrecision = 3;
    bool m_ShowViewportDisplayTime = false;
    uint32_t m_MaxRecentFiles = 15;
    std::list<RecentFileInfo> m_RecentFiles;
    std::wstring m_SidePanePosition = L"Right";
    SceneBrowserPosition m_SceneBrowserPosition = SceneBrowser_Adjacent;
    bool m_ShowBrowserPane = false;
    bool m_HighlightActiveStyleRow = false;
    bool m_EnableSelectionSubTypes = false;
    bool m_SelectShownObjects = false;
    bool m_SelectUnlockedObjects = false;
    bool m_KeepFlyoutsInsideWindow = false;
    bool m_DisableNumericInputFlyout = false;
    bool m_CommandLineTypeTextEntry = false;
    bool m_TreatSpaceAsEnter = false;
};

// The document's ui object, or null outside a document.
UIObjectModel* GetUIObjectModel();

// The format unchanged when no values are given (its placeholders stay); else the values' texts put in
// its placeholders, or "" when their number does not fit them.
std::wstring FormatStringArgs(const std::wstring& format, const MethodArgs& args, size_t firstValue);
