#pragma once

// The script object that carries a captured picture (a screenshot, a rendered viewport).

#include "script/Scriptable.h"

#include <QImage>

class MethodArgs;
class QorVariant;

class ImageOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ImageOM)

public:
    ImageOM() = default;

    QImage& GetImage() { return m_Image; }

    // save(fileName): writes the picture in the format the extension selects; false when there is no
    // picture or the file could not be written.
    QorVariant save(MethodArgs& args);
    // getSaveFileName([proposed name]): the path the user chose, or "" when cancelled.
    QorVariant getSaveFileName(MethodArgs& args);
    QorVariant get_isValid();

private:
    QImage m_Image;
};
