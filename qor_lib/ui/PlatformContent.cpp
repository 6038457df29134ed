// "qor:MacOnly" holds content that pages give only to the desktop build of the system; that is this build,
// so the content shows as it stands.  The tag has its own registration so that no template of that name
// can ever take its content's place.

#include "ui/ElementRegistry.h"
#include "ui/WebKitControl.h"

namespace
{
class MacOnlyElement : public WebKitControl
{
public:
    std::wstring GetTemplate() override { return std::wstring(); }
};

[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:MacOnly", &RegisterElementHelper<MacOnlyElement>::Construct), true);
} // namespace
