/*
 * Keeps the user-interface preferences, exposes them to scripts as properties and carries them
 * between the settings file and the running program. Construction reads the language file first
 * and the settings second, because the suffix from the language file is part of some settings
 * keys. A property setter stores a changed value, announces it through the property change event
 * source and only then updates what depends on it, such as page fonts, viewport text or the scene
 * browser. Panes are reached through the function pointers of GetUIObjectModelLinks(), which may
 * be unset and are tested before each call. SaveSettings has to use the same keys and spellings
 * that LoadSettings reads.
 */
#include "objectmodel/UIObjectModel.h"

#include "objectmodel/UIObjectModelLinks.h"
#include "render/TextSettings.h"
#include "runtime/AppFolders.h"
#include "runtime/FileUtils.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"
#include "script/List.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"
#include "ui/LanguageIni.h"
#include "ui/StringTables.h"
#include "ui/TextLinks.h"
#include "ui/UIPanel.h"
#include "ui/InterfaceSizes.h"
#include "views/ViewportOperations.h"

#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <sstream>

namespace
{
const wchar_t* const c_UI = L"UI";
const wchar_t* const c_RecentFiles = L"Recent Files";
const wchar_t* const c_SceneBrowser = L"Scene Browser";

// A script may not set more than this many; a settings file may keep up to c_MaxRecentFilesRead.
constexpr uint32_t c_MaxRecentFilesScript = 50;
constexpr uint32_t c_MaxRecentFilesRead = 200;

// The sizes are compared first because std::equal reads as many characters of b as a has; a
// shorter b would be read past its end. Case is folded one character at a time.
bool SameText(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// Indexed by the value of SceneBrowserPosition, both when parsing and when writing, so the order
// must follow the enum. The same words are stored in the settings file.
const wchar_t* const c_BrowserPositionNames[] = {L"Adjacent", L"Inside", L"Opposite"};

// On failure the position is left untouched, so a caller has to test the result before using it.
bool ParseBrowserPosition(const std::wstring& text, UIObjectModel::SceneBrowserPosition& position)
{
    for (int i = 0; i < 3; ++i)
        if (SameText(text, c_BrowserPositionNames[i]))
        {
            position = static_cast<UIObjectModel::SceneBrowserPosition>(i);
            return true;
        }
    return false;
}

// A value of 60 with bounds 3 and 50 gives 50. A NaN would come out as the low bound, because
// every comparison with it is false; callers taking script values refuse it beforehand.
template <typename T> T Limited(T value, T low, T high)
{
    return std::min(high, std::max(low, value));
}

// Numbers that are not finite are refused before any limit applies.
bool IsFiniteNumber(const QorVariant& value)
{
    return std::isfinite(value.ToDouble());
}

// The side as the property reads it back, whatever case it was given in; empty for another name.
std::wstring SidePaneSide(const std::wstring& text)
{
    for (const wchar_t* side : {L"Left", L"Right"})
        if (SameText(text, side))
            return side;
    return {};
}

// A number read from the settings as type Read (a minus sign fails for unsigned ones), kept within the
// bounds its script setter applies.
template <typename Read, typename T> void ReadLimited(const wchar_t* key, T& field, T low, T high)
{
    Read read{};
    // A missing or unreadable key leaves the field at the value it already has.
    if (!Settings.GetValue(c_UI, key, read))
        return;
    // Comparing as double keeps large unsigned values large: 4294967295 is limited to the high
    // bound, where a conversion to int first could turn it into -1 and so into the low one.
    const double value = static_cast<double>(read);
    // A NaN fails both comparisons of the last line and would be stored as it is.
    if (std::isnan(value))
        return;
    if (!(value >= static_cast<double>(low) && value <= static_cast<double>(high)))
        QOR_LOG("UI setting " << QString::fromWCharArray(key).toStdString() << " out of range; limited");
    // The cast to T is reached only by a value already inside the bounds, so it cannot overflow.
    field = value < static_cast<double>(low) ? low : value > static_cast<double>(high) ? high : static_cast<T>(read);
}

// The shortest decimal text of the size (12 gives "12", 10.5 gives "10.5").
std::wstring ShortestDecimal(float value)
{
    // Nine significant digits always give the float back.
    std::wstring text;
    for (int digits = 1; digits <= 9; ++digits)
    {
        std::wostringstream trial;
        trial.precision(digits);
        trial << value;
        text = trial.str();
        if (std::wcstof(text.c_str(), nullptr) == value)
            break;
    }
    return text;
}

// Each frame has a document of its own that inherits no style from its parent, hence the walk
// through all child frames. A document without a body is passed over, but its children are still
// visited.
void ApplyFontToFrames(const UIObjectModel& ui, QWebFrame* frame)
{
    if (!frame)
        return;
    QWebElement body = frame->documentElement().findFirst(QStringLiteral("body"));
    if (!body.isNull())
        ui.UpdateFont(body);
    for (QWebFrame* child : frame->childFrames())
        ApplyFontToFrames(ui, child);
}

// These words go into the settings file and to scripts; LoadSettings matches the same two and
// takes anything else as normal, so a new flag has to be added in both places.
const wchar_t* BehaviorFlag(OpenBehavior_Type behavior)
{
    switch (behavior)
    {
    case OpenBehavior_Template:
        return L"template";
    case OpenBehavior_ReadOnly:
        return L"readonly";
    default:
        return L"";
    }
}
} // namespace

// Entries made with Getter are read-only for scripts. The property names are repeated as literals
// in the change notifications of the setters, so renaming one here means renaming it there too, or
// listeners will wait for a name that no longer comes.
QOR_SCRIPTABLE_MEMBERS(UIObjectModel, QorScriptableBase)
{
    table.Property(L"fontSize", &UIObjectModel::get_fontSize, &UIObjectModel::put_fontSize);
    table.Property(L"fontName", &UIObjectModel::get_fontName, &UIObjectModel::put_fontName);
    table.Getter(L"systemDPI", &UIObjectModel::get_systemDPI);
    table.Property(L"language", &UIObjectModel::get_language, &UIObjectModel::put_language);
    table.Method(L"getAvailableLanguages", &UIObjectModel::getAvailableLanguages);
    table.Property(L"numDecimalPlaces", &UIObjectModel::get_numDecimalPlaces, &UIObjectModel::put_numDecimalPlaces);
    table.Property(L"showTrailingZeros", &UIObjectModel::get_showTrailingZeros, &UIObjectModel::put_showTrailingZeros);
    table.Property(L"fractionalDisplayPrecision", &UIObjectModel::get_fractionalDisplayPrecision,
                   &UIObjectModel::put_fractionalDisplayPrecision);
    table.Property(L"showViewportDisplayTime", &UIObjectModel::get_showViewportDisplayTime,
                   &UIObjectModel::put_showViewportDisplayTime);
    table.Property(L"maxNumRecentFiles", &UIObjectModel::get_maxNumRecentFiles, &UIObjectModel::put_maxNumRecentFiles);
    table.Method(L"getRecentFiles", &UIObjectModel::getRecentFiles);
    table.Property(L"sidePanePosition", &UIObjectModel::get_sidePanePosition, &UIObjectModel::put_sidePanePosition);
    table.Property(L"browserPosition", &UIObjectModel::get_browserPosition, &UIObjectModel::put_browserPosition);
    table.Property(L"showBrowserPane", &UIObjectModel::get_showBrowserPane, &UIObjectModel::put_showBrowserPane);
    table.Property(L"maximizeToFullScreen", &UIObjectModel::get_maximizeToFullScreen,
                   &UIObjectModel::put_maximizeToFullScreen);

    table.Getter(L"mainWindow", &UIObjectModel::get_mainWindow);
    table.Getter(L"sidePane", &UIObjectModel::get_sidePane);
    table.Getter(L"commandBar", &UIObjectModel::get_commandBar);
    table.Method(L"getUIPanel", &UIObjectModel::getUIPanel);
    table.Method(L"getUIPanels", &UIObjectModel::getUIPanels);
    table.Method(L"findElement", &UIObjectModel::findElement);
    table.Method(L"getScreenRect", &UIObjectModel::getScreenRect);
    table.Method(L"reloadPanels", &UIObjectModel::reloadPanels);
    table.Method(L"updateBrowser", &UIObjectModel::updateBrowser);
    table.Method(L"compactCommandPalettes", &UIObjectModel::compactCommandPalettes);
    table.Getter(L"propertiesPanel", &UIObjectModel::get_propertiesPanel);
    table.Getter(L"sceneBrowser", &UIObjectModel::get_sceneBrowser);
    table.Method(L"loadCommandUI", &UIObjectModel::loadCommandUI);
    table.Method(L"clearCommandUI", &UIObjectModel::clearCommandUI);
    table.Getter(L"commandUI", &UIObjectModel::get_commandUI);
    table.Getter(L"commandDialog", &UIObjectModel::get_commandDialog);
    table.Method(L"beginUIUpdate", &UIObjectModel::beginUIUpdate);
    table.Method(L"showUI", &UIObjectModel::showUI);
    table.Method(L"hideUI", &UIObjectModel::hideUI);
    table.Method(L"endUIUpdate", &UIObjectModel::endUIUpdate);
    table.Method(L"bindUIToInput", &UIObjectModel::bindUIToInput);
    table.Method(L"bindPropertyChangeFunc", &UIObjectModel::bindPropertyChangeFunc);
    table.Method(L"fireUIEvent", &UIObjectModel::fireUIEvent);
    table.Method(L"alert", &UIObjectModel::alert);
    table.Method(L"createDialog", &UIObjectModel::createDialog);
    table.Method(L"showMenu", &UIObjectModel::showMenu);
    table.Method(L"createPointPicker", &UIObjectModel::createPointPicker);
    table.Method(L"createBackgroundImageEditor", &UIObjectModel::createBackgroundImageEditor);
    table.Method(L"createOrientationEditor", &UIObjectModel::createOrientationEditor);
    table.Method(L"createPointStreamPicker", &UIObjectModel::createPointStreamPicker);
    table.Method(L"createObjectPicker", &UIObjectModel::createObjectPicker);
    table.Method(L"createOrientationPicker", &UIObjectModel::createOrientationPicker);
    table.Method(L"getLastOrientationPickerFrame", &UIObjectModel::getLastOrientationPickerFrame);
    table.Method(L"getActivePointPicker", &UIObjectModel::getActivePointPicker);
    table.Method(L"getLastPickedPoint", &UIObjectModel::getLastPickedPoint);
    table.Method(L"removeLastPickedPoint", &UIObjectModel::removeLastPickedPoint);
    table.Method(L"clearPickedPoints", &UIObjectModel::clearPickedPoints);
    table.Method(L"addPickedPoint", &UIObjectModel::addPickedPoint);
    table.Method(L"getViewportUnderMouse", &UIObjectModel::getViewportUnderMouse);
    table.Method(L"getLastClickedViewport", &UIObjectModel::getLastClickedViewport);
    table.Method(L"getActiveViewport", &UIObjectModel::getActiveViewport);
    table.Method(L"redrawViewports", &UIObjectModel::redrawViewports);
    table.Method(L"getText", &UIObjectModel::getText);
    table.Method(L"getTemplatedText", &UIObjectModel::getTemplatedText);
    table.Method(L"formatString", &UIObjectModel::formatString);
    table.Method(L"formatNumber", &UIObjectModel::formatNumber);
    table.Method(L"formatFeetInches", &UIObjectModel::formatFeetInches);
    table.Method(L"formatCoordinate", &UIObjectModel::formatCoordinate);
    table.Method(L"htmlEntities", &UIObjectModel::htmlEntities);
}

// The table is created on the first call and shared from then on, so other parts can install their
// functions whatever the order in which static objects are initialised.
UIObjectModelLinks& GetUIObjectModelLinks()
{
    static UIObjectModelLinks links;
    return links;
}

UIObjectModel::UIObjectModel() : UIObjectModel(GetUIDir() + L"Language.ini")
{
}

UIObjectModel::UIObjectModel(const std::wstring& languageIniPath)
{
    ReadLanguageFile(languageIniPath);
    LoadSettings();
}

// Nothing is written here: SaveSettings has to be called before the object goes, or changes made
// since the last save are lost.
UIObjectModel::~UIObjectModel()
{
    m_RecentFiles.clear();
}

// When the file cannot be read, language, suffix and default font all keep their initial values.
void UIObjectModel::ReadLanguageFile(const std::wstring& path)
{
    LanguageIni ini;
    if (!ReadLanguageIni(path, ini))
        return;
    // An empty default language would name no table; it keeps English.
    if (!ini.defaultLanguage.empty())
        m_DefaultLanguage = m_Language = ini.defaultLanguage;
    // The suffix is appended to the language and font keys, so installations with different
    // suffixes keep separate choices in one settings file. With the suffix "X" the keys are
    // "LanguageX" and "UIFontNameV4X".
    m_LanguageSuffix = ini.languageSuffix;
    m_DefaultFont = ini.defaultFont;
}

// Members are assigned directly here, not through the setters, so loading sends no change
// notifications and touches no panel.
void UIObjectModel::LoadSettings()
{
    std::wstring language;
    // An empty stored language is ignored, which leaves the default from the language file in
    // force.
    if (Settings.GetValue(c_UI, L"Language" + m_LanguageSuffix, language) && !language.empty())
        m_Language = language;
    Settings.GetValue(c_UI, L"MaximizeFullScreen", m_MaximizeToFullScreen);
    // The script setters' limits apply to what the file holds too: a hand-edited 100000 decimals or a
    // font of size 0 would otherwise reach every number shown and every page.
    ReadLimited<unsigned>(L"DecimalPlacesToDisplay", m_DecimalPlaces, 0, 40);
    Settings.GetValue(c_UI, L"ShowTrailingZeros", m_ShowTrailingZeros);
    ReadLimited<unsigned>(L"FractionalDisplayPrecision", m_FractionalDisplayPrecision, 0, 10);
    uint32_t maxRecent = m_MaxRecentFiles;
    // The looser reading limit applies here: a stored 120 is kept, although a script could set no
    // more than 50, and 500 becomes 200. This has to come before the loop below, which the limit
    // bounds.
    if (Settings.GetValue(c_UI, L"MaxNumRecentFiles", maxRecent))
        m_MaxRecentFiles = std::min(maxRecent, c_MaxRecentFilesRead);
    ReadLimited<float>(L"UIFontSize", m_FontSize, 3.0f, 50.0f);
    // Name and size must both be settled before ApplyFontToViewportText copies them.
    ChooseFont();
    ApplyFontToViewportText();

    // Reading stops at the first missing or empty entry, even if higher numbers exist. Entries are
    // appended in file order, so File0 is the oldest and the first to be dropped later.
    for (uint32_t n = 0; n < m_MaxRecentFiles; ++n)
    {
        // Declared inside the loop so that the flags of one file cannot carry over to the next
        // one, which may have no flags key.
        std::wstring path, flags;
        if (!Settings.GetValue(c_RecentFiles, L"File" + std::to_wstring(n), path) || path.empty())
            break;
        Settings.GetValue(c_RecentFiles, L"FileFlags" + std::to_wstring(n), flags);
        const OpenBehavior_Type behavior = SameText(flags, L"readonly")   ? OpenBehavior_ReadOnly
                                           : SameText(flags, L"template") ? OpenBehavior_Template
                                                                          : OpenBehavior_Normal;
        // In memory the paths are in native form; SaveSettings converts them back.
        m_RecentFiles.emplace_back(ConvertFilePathFromWineToNative(path), behavior);
    }

    std::wstring text;
    // Storing the spelling from SidePaneSide, "Left" for a stored "left", lets the setter compare
    // with plain equality. An unknown word keeps the current side.
    if (Settings.GetValue(c_UI, L"SidePanePosition", text) && !SidePaneSide(text).empty())
        m_SidePanePosition = SidePaneSide(text);
    // The buffer may still hold the side pane text. Once cleared, a missing browser position
    // matches no name and falls back to Adjacent.
    text.clear();
    Settings.GetValue(c_UI, L"SceneBrowserPosition", text);
    if (!ParseBrowserPosition(text, m_SceneBrowserPosition))
        m_SceneBrowserPosition = SceneBrowser_Adjacent;
    Settings.GetValue(c_UI, L"ShowBrowserPane", m_ShowBrowserPane);
    Settings.GetValue(c_SceneBrowser, L"HighlightActiveStyleRow", m_HighlightActiveStyleRow);
    Settings.GetValue(c_SceneBrowser, L"EnableSelectionSubTypes", m_EnableSelectionSubTypes);
    Settings.GetValue(c_SceneBrowser, L"SelectShownObjects", m_SelectShownObjects);
    Settings.GetValue(c_SceneBrowser, L"SelectUnlockedObjects", m_SelectUnlockedObjects);
    Settings.GetValue(c_UI, L"KeepFlyoutsInsideWindow", m_KeepFlyoutsInsideWindow);
    Settings.GetValue(c_UI, L"DisableNumericInputFlyout", m_DisableNumericInputFlyout);
    Settings.GetValue(c_UI, L"CommandLineTypeTextEntry", m_CommandLineTypeTextEntry);
    Settings.GetValue(c_UI, L"TreatSpaceAsEnter", m_TreatSpaceAsEnter);
}

// Tries the user's font, then the default from the language file (or "Open Sans" if that names
// none), and takes the first one available. Arial is the last resort and is not itself tested, so
// the name is never empty.
void UIObjectModel::ChooseFont()
{
    std::wstring configured;
    Settings.GetValue(c_UI, L"UIFontNameV4" + m_LanguageSuffix, configured);
    if (!configured.empty() && IsFontAvailable(configured))
    {
        m_FontName = configured;
        return;
    }
    const std::wstring candidate = m_DefaultFont.empty() ? L"Open Sans" : m_DefaultFont;
    m_FontName = IsFontAvailable(candidate) ? candidate : L"Arial";
}

void UIObjectModel::SaveSettings()
{
    Settings.SetValue(c_UI, L"Language" + m_LanguageSuffix, m_Language.c_str());
    Settings.SetValue(c_UI, L"MaximizeFullScreen", m_MaximizeToFullScreen);
    Settings.SetValue(c_UI, L"DecimalPlacesToDisplay", m_DecimalPlaces);
    Settings.SetValue(c_UI, L"ShowTrailingZeros", m_ShowTrailingZeros);
    Settings.SetValue(c_UI, L"FractionalDisplayPrecision", m_FractionalDisplayPrecision);
    Settings.SetValue(c_UI, L"MaxNumRecentFiles", m_MaxRecentFiles);
    Settings.SetValue(c_UI, L"UIFontSize", static_cast<double>(m_FontSize));
    Settings.SetValue(c_UI, L"UIFontNameV4" + m_LanguageSuffix, m_FontName.c_str());

    // Passing false only trims the list to its limit; no disk is touched, so files that are
    // missing at the moment stay in the saved list.
    PruneRecentFiles(false);
    uint32_t k = 0;
    for (const RecentFileInfo& entry : m_RecentFiles)
    {
        // After the loop k equals the number of entries, which is the index of the end marker:
        // three files give File0 to File2 and an empty File3. Older entries from File4 on may
        // remain, but the reader stops before them.
        const std::wstring index = std::to_wstring(k++);
        // A backslash marks a path already in Wine form, which is written unchanged; any other
        // path is converted.
        const std::wstring path =
            entry.path.find(L'\\') == std::wstring::npos ? ConvertFilePathFromNativeToWine(entry.path) : entry.path;
        Settings.SetValue(c_RecentFiles, L"File" + index, path.c_str());
        // The index may have belonged to a read-only or template file at the last save. If its
        // flag were left behind, the normal file now stored there would be loaded with that
        // behavior.
        if (entry.behavior == OpenBehavior_Normal)
            Settings.RemoveKey(c_RecentFiles, L"FileFlags" + index);
        else
            Settings.SetValue(c_RecentFiles, L"FileFlags" + index, BehaviorFlag(entry.behavior));
    }
    // An empty entry ends the list for the reader.
    Settings.SetValue(c_RecentFiles, L"File" + std::to_wstring(k), L"");

    Settings.SetValue(c_UI, L"SidePanePosition", m_SidePanePosition.c_str());
    Settings.SetValue(c_UI, L"SceneBrowserPosition", c_BrowserPositionNames[m_SceneBrowserPosition]);
    Settings.SetValue(c_UI, L"ShowBrowserPane", m_ShowBrowserPane);
    Settings.SetValue(c_SceneBrowser, L"HighlightActiveStyleRow", m_HighlightActiveStyleRow);
    Settings.SetValue(c_SceneBrowser, L"EnableSelectionSubTypes", m_EnableSelectionSubTypes);
    Settings.SetValue(c_SceneBrowser, L"SelectShownObjects", m_SelectShownObjects);
    Settings.SetValue(c_SceneBrowser, L"SelectUnlockedObjects", m_SelectUnlockedObjects);
    Settings.SetValue(c_UI, L"KeepFlyoutsInsideWindow", m_KeepFlyoutsInsideWindow);
    Settings.SetValue(c_UI, L"DisableNumericInputFlyout", m_DisableNumericInputFlyout);
    Settings.SetValue(c_UI, L"CommandLineTypeTextEntry", m_CommandLineTypeTextEntry);
    Settings.SetValue(c_UI, L"TreatSpaceAsEnter", m_TreatSpaceAsEnter);
}

// An earlier entry for the same path, compared without case, is removed before the new one goes to
// the back, so reopening a file makes it the newest and updates its behavior. With a limit of 3,
// adding B to a, b, c gives a, c, B; adding d then gives c, B, d.
void UIObjectModel::AddRecentFile(const std::wstring& path, OpenBehavior_Type behavior)
{
    if (!path.empty())
        m_RecentFiles.remove_if([&](const RecentFileInfo& entry) { return !entry.path.empty() && SameText(entry.path, path); });
    m_RecentFiles.emplace_back(path, behavior);
    PruneRecentFiles(false);
}

// Network files are kept without a look at the disk, since testing a share that does not answer
// can take long. Trimming takes from the front, where the oldest entries are.
void UIObjectModel::PruneRecentFiles(bool checkExistence)
{
    if (checkExistence)
        m_RecentFiles.remove_if([](const RecentFileInfo& entry)
                                { return !IsNetworkFile(entry.path) && !FileExists(entry.path); });
    while (m_RecentFiles.size() > m_MaxRecentFiles)
        m_RecentFiles.pop_front();
}

bool UIObjectModel::SidePaneOnLeft() const
{
    return SameText(m_SidePanePosition, L"Left");
}

void UIObjectModel::ApplyFontToViewportText() const
{
    TextSettings& text = GetTextSettings();
    text.uiFontFamily = m_FontName;
    text.uiFontSize = m_FontSize;
}

// The text settings are updated before the render font is cleared, so that anything rebuilt
// afterwards finds the new name and size. The open panels follow.
void UIObjectModel::UpdateFont()
{
    ApplyFontToViewportText();
    if (GetTextLinks().clearRenderTextUIFont)
        GetTextLinks().clearRenderTextUIFont();
    // Panels whose window is a dialog keep the font they have, and a panel without a page has
    // nothing to style.
    for (UIPanel* panel : GetUIPanels())
        if (panel->window()->windowType() != Qt::Dialog && panel->page())
            ApplyFontToFrames(*this, panel->page()->mainFrame());
}

// The method is const because only the page changes: a QWebElement refers to a live element, and
// the inline style set here takes effect in its document. The generic sans-serif stands behind the
// name because put_fontName accepts a font without testing that it is available.
void UIObjectModel::UpdateFont(QWebElement& element) const
{
    if (element.isNull())
        return;
    element.setStyleProperty(QStringLiteral("font-family"), QString::fromStdWString(m_FontName) + QStringLiteral(",sans-serif"));
    element.setStyleProperty(QStringLiteral("font-size"), QString::fromStdWString(ShortestDecimal(m_FontSize)) + QStringLiteral("pt"));
}

// The field is stored before the notification, so a listener that reads the property back sees the
// new value. The result tells the caller whether to do its follow-up work; setting an equal value
// sends no event. Field and value must have the same type, hence the casts at some calls.
template <typename T> bool UIObjectModel::Change(T& field, const T& value, const wchar_t* name)
{
    if (field == value)
        return false;
    field = value;
    GetPropertyChangeEventSource().NotifyChanged(name);
    return true;
}

// The size is kept as a float, so 10.5 comes back exactly, but 10.1 comes back as about
// 10.1000004.
QorVariant UIObjectModel::get_fontSize()
{
    return QorVariant(static_cast<double>(m_FontSize));
}

void UIObjectModel::put_fontSize(QorVariant& value)
{
    // What does not convert to a number is no size.
    if (!IsFiniteNumber(value))
        return;
    const double size = value.ToDouble();
    // The limit is applied in double, before the cast to float, so a huge number becomes 50
    // without overflowing. The limited value is what gets compared: setting 80 twice changes the
    // size once and restyles the pages once.
    if (Change(m_FontSize, static_cast<float>(Limited(size, 3.0, 50.0)), L"fontSize"))
        UpdateFont();
}

QorVariant UIObjectModel::get_fontName()
{
    return QorVariant(m_FontName);
}

// Change is not used because it compares exactly; here a name that differs only in case counts as
// the same font. Availability is not tested until ChooseFont runs at the next start.
void UIObjectModel::put_fontName(QorVariant& value)
{
    const std::wstring name = value.ToString();
    if (name.empty() || SameText(name, m_FontName))
        return;
    m_FontName = name;
    GetPropertyChangeEventSource().NotifyChanged(L"fontName");
    UpdateFont();
}

QorVariant UIObjectModel::get_systemDPI()
{
    return QorVariant(GetDPI());
}

QorVariant UIObjectModel::get_language()
{
    return QorVariant(m_Language);
}

void UIObjectModel::put_language(QorVariant& value)
{
    const std::wstring language = value.ToString();
    if (language.empty())
    {
        // A setter has no return value, so the error travels back to the script through the
        // argument.
        value = ThrowInvalidArgument();
        return;
    }
    if (SameText(language, m_Language))
        return;
    m_Language = language;
    // Listeners hear of the new language before UpdateLanguage has run.
    GetPropertyChangeEventSource().NotifyChanged(L"language");
    UpdateLanguage(m_Language);
}

QorVariant UIObjectModel::getAvailableLanguages(MethodArgs&)
{
    std::list<std::wstring> languages;
    GetAvailableLanguages(languages);
    QorList* list = CreateList();
    for (const std::wstring& language : languages)
        list->Items().emplace_back(language);
    return QorVariant(list);
}

QorVariant UIObjectModel::get_numDecimalPlaces()
{
    return QorVariant(int32_t(m_DecimalPlaces));
}

// The bounds 0 and 40 are repeated in LoadSettings and have to be changed together. A number
// outside them is limited, so -1 gives 0, while a value that is not finite is ignored without an
// error.
void UIObjectModel::put_numDecimalPlaces(QorVariant& value)
{
    if (!IsFiniteNumber(value))
        return;
    Change(m_DecimalPlaces, Limited(value.ToInt32(), 0, 40), L"numDecimalPlaces");
}

QorVariant UIObjectModel::get_showTrailingZeros()
{
    return QorVariant(m_ShowTrailingZeros);
}

void UIObjectModel::put_showTrailingZeros(QorVariant& value)
{
    Change(m_ShowTrailingZeros, value.ToBool(), L"showTrailingZeros");
}

QorVariant UIObjectModel::get_fractionalDisplayPrecision()
{
    return QorVariant(int32_t(m_FractionalDisplayPrecision));
}

// The bounds 0 and 10 are the ones LoadSettings applies to the stored value.
void UIObjectModel::put_fractionalDisplayPrecision(QorVariant& value)
{
    if (!IsFiniteNumber(value))
        return;
    Change(m_FractionalDisplayPrecision, Limited(value.ToInt32(), 0, 10), L"fractionalDisplayPrecision");
}

QorVariant UIObjectModel::get_showViewportDisplayTime()
{
    return QorVariant(m_ShowViewportDisplayTime);
}

// Neither LoadSettings nor SaveSettings handles this flag, so a script's choice is not carried
// over to the next start. The viewports are redrawn only on a real change.
void UIObjectModel::put_showViewportDisplayTime(QorVariant& value)
{
    if (Change(m_ShowViewportDisplayTime, value.ToBool(), L"showViewportDisplayTime"))
        RedrawViewports();
}

QorVariant UIObjectModel::get_maxNumRecentFiles()
{
    return QorVariant(int32_t(m_MaxRecentFiles));
}

void UIObjectModel::put_maxNumRecentFiles(QorVariant& value)
{
    if (!IsFiniteNumber(value))
        return;
    // Limiting while the number is still signed turns -1 into 0; cast first, it would become a
    // huge unsigned count. The list itself is not shortened here but at the next PruneRecentFiles,
    // which adding a file, listing the files and saving all run.
    Change(m_MaxRecentFiles, static_cast<uint32_t>(Limited(value.ToInt32(), 0, int32_t(c_MaxRecentFilesScript))),
           L"maxNumRecentFiles");
}

// Files that no longer exist are dropped from the stored list itself, not just from the result.
// The oldest file comes first.
QorVariant UIObjectModel::getRecentFiles(MethodArgs&)
{
    PruneRecentFiles(true);
    QorList* list = CreateList();
    for (const RecentFileInfo& entry : m_RecentFiles)
    {
        std::wstring shown = entry.path;
        ProcessFileNameToUI(shown);
        // Scripts read the four items by position: display path, short label, stored path,
        // behavior flag.
        QorList* item = CreateList();
        item->Items().emplace_back(shown);
        // A display path of 39 characters serves as its own label; from 40 on only the file name
        // is used.
        item->Items().emplace_back(shown.size() >= 40 ? GetFileFileName(shown) : shown);
        item->Items().emplace_back(entry.path);
        item->Items().emplace_back(std::wstring(BehaviorFlag(entry.behavior)));
        list->Items().emplace_back(item);
    }
    return QorVariant(list);
}

QorVariant UIObjectModel::get_sidePanePosition()
{
    return QorVariant(m_SidePanePosition);
}

// The name is brought to its standard spelling first, so "LEFT" is accepted and counts as no
// change when the pane is already on the left. Any word but the two sides is an error and changes
// nothing.
void UIObjectModel::put_sidePanePosition(QorVariant& value)
{
    const std::wstring position = SidePaneSide(value.ToString());
    if (position.empty())
    {
        value = ThrowInvalidArgument();
        return;
    }
    if (position == m_SidePanePosition)
        return;
    m_SidePanePosition = position;
    GetPropertyChangeEventSource().NotifyChanged(L"sidePanePosition");
    if (GetUIObjectModelLinks().setSidePanePosition)
        GetUIObjectModelLinks().setSidePanePosition(SidePaneOnLeft());
}

QorVariant UIObjectModel::get_browserPosition()
{
    return QorVariant(std::wstring(c_BrowserPositionNames[m_SceneBrowserPosition]));
}

void UIObjectModel::put_browserPosition(QorVariant& value)
{
    // Has no value until ParseBrowserPosition succeeds, so nothing may read it before that test.
    SceneBrowserPosition position;
    if (!ParseBrowserPosition(value.ToString(), position))
    {
        value = ThrowInvalidArgument();
        return;
    }
    // The new position is stored before any link runs, so a link that asks for it gets the new
    // one.
    if (!Change(m_SceneBrowserPosition, position, L"browserPosition"))
        return;
    const UIObjectModelLinks& links = GetUIObjectModelLinks();
    // The old browser is cleared first, before the pane is shown or moved, and the final update
    // fills it at its new place.
    if (links.clearSceneBrowser)
        links.clearSceneBrowser();
    // Outside the Inside position the browser needs its pane, so a hidden one is turned on, with
    // its own notification. Going from Inside with the pane hidden to Opposite thus runs clear,
    // show with an update, reposition and a last update. Changing to Inside leaves the pane's flag
    // as it is.
    if (position != SceneBrowser_Inside && !m_ShowBrowserPane)
        SetShowBrowserPane(true);
    if (position != SceneBrowser_Inside && links.setBrowserPanePosition)
        links.setBrowserPanePosition();
    if (links.updateSceneBrowser)
        links.updateSceneBrowser();
}

QorVariant UIObjectModel::get_showBrowserPane()
{
    return QorVariant(m_ShowBrowserPane);
}

void UIObjectModel::put_showBrowserPane(QorVariant& value)
{
    SetShowBrowserPane(value.ToBool());
}

// Shared by the property setter and the change of browser position. Only showing the pane asks for
// an update of the browser; hiding it just sends the notification.
void UIObjectModel::SetShowBrowserPane(bool show)
{
    if (Change(m_ShowBrowserPane, show, L"showBrowserPane") && show && GetUIObjectModelLinks().updateSceneBrowser)
        GetUIObjectModelLinks().updateSceneBrowser();
}

QorVariant UIObjectModel::get_maximizeToFullScreen()
{
    return QorVariant(m_MaximizeToFullScreen);
}

void UIObjectModel::put_maximizeToFullScreen(QorVariant& value)
{
    Change(m_MaximizeToFullScreen, value.ToBool(), L"maximizeToFullScreen");
}
