/*
 * Hands a fixed filter list to the shared open or save dialog, each function keeping its own
 * filter index between calls.
 */
#include "render/ImageDialogs.h"

#include "runtime/FileDialogs.h"

#include <iterator>

namespace
{
const FileFilterInfo c_OpenFilters[] = {
    {L"All image files", L"*.png;*.tif;*.tiff;*.jpg;*.jpeg;*.gif;*.bmp", L".png"},
    {L"PNG (*.png)", L"*.png", L".png"},
    {L"TIFF (*.tif; *.tiff)", L"*.tif;*.tiff", L".tif"},
    {L"JPEG (*.jpg; *.jpeg)", L"*.jpg;*.jpeg", L".jpg"},
    {L"GIF (*.gif)", L"*.gif", L".gif"},
    {L"BMP (*.bmp)", L"*.bmp", L".bmp"},
};

// GIF can be opened but is not offered here, so positions differ between the lists: BMP is sixth
// there and fourth here. One remembered index could not serve both.
const FileFilterInfo c_SaveFilters[] = {
    {L"PNG (*.png)", L"*.png", L".png"},
    {L"TIFF (*.tif; *.tiff)", L"*.tif;*.tiff", L".tif"},
    {L"JPEG (*.jpg; *.jpeg)", L"*.jpg;*.jpeg", L".jpg"},
    {L"BMP (*.bmp)", L"*.bmp", L".bmp"},
};
} // namespace

bool GetImageOpenFileName(std::wstring& name)
{
    static unsigned s_MRUFilterIndex = 0;
    return GetOpenFileNameDialog(name, c_OpenFilters, std::size(c_OpenFilters), s_MRUFilterIndex, std::wstring());
}

bool GetImageSaveFileName(std::wstring& name)
{
    static unsigned s_MRUFilterIndex = 0;
    return GetSaveFileNameDialog(name, c_SaveFilters, std::size(c_SaveFilters), s_MRUFilterIndex,
                                 GetSaveAsDialogTitle());
}
