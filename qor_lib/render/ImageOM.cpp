/*
 * Lets scripts test an image, ask the user for a file name and write the image to it.
 */
#include "render/ImageOM.h"

#include "render/ImageDialogs.h"
#include "runtime/FileUtils.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <QString>

QOR_SCRIPTABLE_MEMBERS(ImageOM, QorScriptableBase)
{
    table.Method(L"save", &ImageOM::save);
    table.Method(L"getSaveFileName", &ImageOM::getSaveFileName);
    table.Getter(L"isValid", &ImageOM::get_isValid);
}

// Throws when the path is missing and returns false for a null image or a failed write. Qt picks
// the format from the file name's extension.
QorVariant ImageOM::save(MethodArgs& args)
{
    std::wstring fileName;
    if (!args.GetArg(0, fileName))
        return ThrowRequiredArgMissing(0, fileName);
    // A failed write is reported: a script that saves a screenshot must be able to tell.
    if (m_Image.isNull())
        return false;
    return m_Image.save(QString::fromStdWString(ToNativePath(fileName)));
}

QorVariant ImageOM::getSaveFileName(MethodArgs& args)
{
    std::wstring name;
    // The proposed name is optional.
    args.GetArg(0, name);
    if (!GetImageSaveFileName(name))
        return std::wstring();
    return ToScriptPath(name);
}

QorVariant ImageOM::get_isValid()
{
    return !m_Image.isNull();
}
