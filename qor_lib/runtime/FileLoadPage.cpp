/*
 * Holds the installed page as a plain pointer, null until set.
 */
#include "runtime/FileLoadPage.h"

namespace
{
FileLoadPage* s_pFileLoadPage = nullptr;
}

void SetFileLoadPage(FileLoadPage* page)
{
    s_pFileLoadPage = page;
}

FileLoadPage* GetFileLoadPage()
{
    return s_pFileLoadPage;
}
