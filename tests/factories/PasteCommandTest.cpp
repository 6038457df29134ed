// The paste command that Ctrl+V launches, run from its script: a 3DM archive another program put on the
// clipboard arrives as selected objects, and undo takes them away again.

#include "CommandScriptHarness.h"

#include "fileio/ONMemoryData.h"
#include "objects/PointObject.h"
#include "runtime/ClipboardFormats.h"

#include <QByteArray>

#include <memory>

namespace
{
TEST_F(CommandScriptTest, PasteAddsTheClipboards3dmObjectsSelectedAndUndoTakesThemAway)
{
    ObjectRefList copied{CRefPtr<GeomObjectBase>(CreatePointObject({1, 2, 3}))};
    QByteArray archive;
    ASSERT_TRUE(SaveRhinoFileToClipboardData(copied, 5, archive));
    std::vector<SetClipboardInfo> items(1);
    items.front().format = ClipboardFormat_3DM;
    items.front().data = std::make_unique<QByteArray>(archive);
    ASSERT_TRUE(SetClipboard(items, {}));

    RunCommand(L"Paste");
    ASSERT_TRUE(ScriptErrors().empty());
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(1u, shown.size());
    const auto* point = dynamic_cast<const PointObject*>(shown.front());
    ASSERT_TRUE(point);
    EXPECT_EQ(point->GetPoint(), (BasePoint3D<double>{1, 2, 3}));
    EXPECT_TRUE(point->IsSelected());
    Undo();
    EXPECT_TRUE(ShownObjects().empty());
}
}
