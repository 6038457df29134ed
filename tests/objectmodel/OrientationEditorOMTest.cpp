// qor.ui's orientation editor as a command script makes it: the arguments it insists on, and a waitable
// object bound to the factory.

#include "ScriptDocumentTest.h"

namespace
{
class OrientationEditorOMTest : public ScriptDocumentTest
{
};

TEST_F(OrientationEditorOMTest, ArgumentsAreCheckedAndAWaitableComesBack)
{
    const std::wstring setup = L"var list = qor.geometryDatabase.createObjectList();"
                               L" var factory = qor.command.createFactory('move');";
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"qor.ui.createOrientationEditor()", L"Required function argument 1 (object list) missing."},
        {L"qor.ui.createOrientationEditor(qor.view, factory, 0)", L"Required function argument 1 (object list) missing."},
        {L"qor.ui.createOrientationEditor(list)", L"Required function argument 2 (object) missing."},
        {L"qor.ui.createOrientationEditor(list, qor.view, 0)", L"Invalid function argument 2"},
        {L"qor.ui.createOrientationEditor(list, factory)", L"missing"},
    };
    for (const auto& [call, thrown] : cases)
    {
        const std::wstring result = Run(setup + L" " + call + L"; return 'no exception';");
        EXPECT_NE(result.find(thrown), std::wstring::npos) << QString::fromStdWString(call).toStdString() << " gave "
                                                           << QString::fromStdWString(result).toStdString();
    }
    // Without curves there is nothing to edit, yet scripts wait on it as on any waitable object.
    EXPECT_EQ(Run(setup + L" var editor = qor.ui.createOrientationEditor(list, factory, 0, qor.ui.mainWindow);"
                          L" return typeof editor.waitForEvent + ' ' + typeof editor.cancel;"),
              L"function function");
}
} // namespace
