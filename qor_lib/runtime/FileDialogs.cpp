/*
 * Runs open and save dialogs through GetFileNameDialog, which the two shorter entry points call
 * with a fixed mode. The proposed path is completed with the remembered folder and fitted to the
 * remembered filter, then the dialog runs and the choice goes back into `path`, `filterMemory` and
 * the remembered folder. The dialog reports its filter only as text, so the row is found again by
 * rebuilding each row's text and comparing.
 */
#include "runtime/FileDialogs.h"

#include "runtime/DialogServices.h"
#include "runtime/FileUtils.h"
#include "runtime/InstanceMessages.h"
#include "runtime/LastDialogFolder.h"
#include "runtime/ModalState.h"
#include "runtime/StringUtils.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>

#include <cwctype>

namespace
{
bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    // The size test comes first because this form of std::equal takes no end for `b`.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// The list given to the dialog and the lookup in RowOfFilter both use this text, so the two must
// stay the same. Description and patterns must not be null, since both become std::wstring.
QString FilterText(const FileFilterInfo& row)
{
    return QString::fromStdWString(ProcessFilter(row.description, row.patterns));
}

// The row whose toolkit text the dialog reports; `count` when there is none.
unsigned RowOfFilter(const FileFilterInfo* filters, unsigned count, const QString& text)
{
    unsigned row = 0;
    // With two rows of identical text the first one is found.
    while (row < count && FilterText(filters[row]) != text)
        ++row;
    return row;
}

QString SuffixOf(const FileFilterInfo* filters, unsigned count, unsigned row)
{
    // A row equal to `count`, meaning no row, ends here before the table is read.
    if (row >= count || !filters[row].defaultExtension)
        return QString();
    QString suffix = QString::fromWCharArray(filters[row].defaultExtension);
    return suffix.startsWith(QLatin1Char('.')) ? suffix.mid(1) : suffix;
}
} // namespace

std::wstring ProcessFilter(const std::wstring& description, const std::wstring& patterns)
{
    // A description with an asterisk is taken to carry its patterns already. "IGES" with
    // "*.igs;*.iges" becomes "IGES (*.igs;*.iges)", and the loop below then makes it "IGES (*.igs
    // *.iges)".
    std::wstring text = description;
    if (text.find(L'*') == std::wstring::npos)
        text += L" (" + patterns + L")";

    const size_t open = text.find(L'(');
    const size_t close = text.rfind(L')');
    const bool bracketed = open != std::wstring::npos && close != std::wstring::npos;
    std::wstring result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        // Within brackets semicolons and commas separate patterns; outside them they are part of
        // the description and stay. Without a bracket pair each one counts as a separator.
        const bool separator = (c == L';' || c == L',') && (!bracketed || (i > open && i < close));
        if (!separator)
            result += c;
        else if (i + 1 >= text.size() || text[i + 1] != L' ')
            result += L' ';
    }
    return result;
}

void FitFileExtensionToFilter(std::wstring& path, const FileFilterInfo& filter)
{
    // Only a dot in the file's own name starts an extension; a dotted folder name is no extension.
    const size_t nameStart = path.find_last_of(L'/') == std::wstring::npos ? 0 : path.find_last_of(L'/') + 1;
    // A path that ends in a slash has an empty name, so a dot found in it lies before nameStart
    // and the path is left alone.
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || dot < nameStart)
        return;
    const std::wstring extension = path.substr(dot);
    std::vector<std::wstring> patterns;
    Tokenize(filter.patterns ? filter.patterns : L"", L";", patterns);
    // The asterisk is cut off before comparing: "*.igs" gives ".igs", which matches "part.IGS".
    // With "*.igs;*.iges" and default ".igs", "part.stp" becomes "part.igs".
    for (const std::wstring& pattern : patterns)
        if (pattern.size() >= 2 && EqualIgnoringCase(pattern.substr(1), extension))
            return;
    path = path.substr(0, dot) + (filter.defaultExtension ? filter.defaultExtension : L"");
}

std::wstring GetSaveAsDialogTitle()
{
    return GetDialogText(L"Save As");
}

bool GetOpenFileNameDialog(std::wstring& path, const FileFilterInfo* filters, unsigned count,
                           unsigned& filterMemory, const std::wstring& title, bool* /*flag*/)
{
    return GetFileNameDialog(path, filters, count, filterMemory, title, FileDialog_Open);
}

bool GetSaveFileNameDialog(std::wstring& path, const FileFilterInfo* filters, unsigned count,
                           unsigned& filterMemory, const std::wstring& title)
{
    return GetFileNameDialog(path, filters, count, filterMemory, title, FileDialog_Save);
}

bool GetFileNameDialog(std::wstring& path, const FileFilterInfo* filters, unsigned count,
                       unsigned& filterMemory, const std::wstring& title, FileDialog_t mode)
{
    ClearActiveAndHovered();

    if (GetLastFileDialogDirectory().empty())
    {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        // The slash is needed because a relative proposal is appended to this folder as plain
        // text.
        SetLastFileDialogDirectory(QDir::toNativeSeparators(desktop).toStdWString() + L"/");
    }
    if (path.empty())
        path = GetLastFileDialogDirectory();
    else if (QFileInfo(QString::fromStdWString(path)).isRelative())
        path = GetLastFileDialogDirectory() + path;

    // A remembered row outside the table means no filter: nothing is fitted or preselected, and
    // the default suffix starts empty.
    const bool haveFilter = filterMemory < count;
    if (haveFilter && !path.empty())
        FitFileExtensionToFilter(path, filters[filterMemory]);

    QStringList filterTexts;
    for (unsigned row = 0; row < count; ++row)
        filterTexts << FilterText(filters[row]);

    // The parent may close while the dialog is open.
    QPointer<QWidget> parent = GetDialogParentWindow();
    QFileDialog dialog(parent, QString::fromStdWString(title));
    dialog.setNameFilters(filterTexts);
    dialog.setAcceptMode(mode == FileDialog_Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(mode == FileDialog_Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QFileInfo proposed(QString::fromStdWString(path));
    dialog.setDirectory(proposed.path());
    // A path ending in a slash is only a folder to start in, with no file name to propose.
    if (!path.empty() && path.back() != L'/')
        dialog.selectFile(proposed.fileName());
    if (haveFilter)
        dialog.selectNameFilter(filterTexts[int(filterMemory)]);
    if (mode == FileDialog_Save)
    {
        // A name typed without extension gets the one of the filter selected at that moment.
        dialog.setDefaultSuffix(SuffixOf(filters, count, filterMemory));
        // The lambda captures locals by reference. That holds because the dialog is itself a local
        // here, and the connection ends with it.
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&](const QString& text)
            { dialog.setDefaultSuffix(SuffixOf(filters, count, RowOfFilter(filters, count, text))); });
    }

    BeginInModalNativeDialog();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    EndInModalNativeDialog();
    if (parent)
        parent->activateWindow();

    const QStringList chosen = accepted ? dialog.selectedFiles() : QStringList();
    if (chosen.isEmpty() || chosen.first().isEmpty())
    {
        path.clear();
        return false;
    }
    const unsigned row = RowOfFilter(filters, count, dialog.selectedNameFilter());
    // A reported text that fits no row leaves the caller's row as it was.
    if (row < count)
        filterMemory = row;
    path = QDir::toNativeSeparators(chosen.first()).toStdWString();
    const std::wstring extension = GetFileExtension(path);
    // A chosen file without an extension ends like a cancel, with an empty path and false, but
    // `filterMemory` already holds the new row.
    if (extension.empty() || extension == L".")
    {
        path.clear();
        return false;
    }
    SetLastFileDialogDirectory(GetFileDirectory(path));
    MacBroadcastLastFileDialogDirectory(GetLastFileDialogDirectory());
    return true;
}
