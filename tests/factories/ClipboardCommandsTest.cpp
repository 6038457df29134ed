// The clipboard commands that Ctrl+C, Ctrl+Shift+C, Ctrl+X and Ctrl+Shift+V launch, run from their scripts:
// a copy puts the own clip and a rendered 3DM archive on the clipboard and a paste brings the objects back;
// a cut removes what it copied until undo; a copy with origin copies once its origin is picked.

#include "CommandScriptHarness.h"

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"
#include "runtime/ClipboardFormats.h"

#include <QClipboard>
#include <QMimeData>

namespace
{
class ClipboardCommandsTest : public CommandScriptTest
{
protected:
    ClipboardCommandsTest() { GetPasteboard()->setText("before"); }

    GeomObjectBase* AddBox(bool selected)
    {
        CRefPtr<BRep> box(CreateBox(BaseParamPlane<double>(), 1, 2, 3));
        box->SetSelected(selected);
        m_Database->AddObject(box);
        return box.Get();
    }
    static bool OnTheClipboard(ClipboardFormat_t format)
    {
        std::vector<bool> available;
        InitClipboardFormatAvailability(available);
        return available[format];
    }
};

TEST_F(ClipboardCommandsTest, CopyOffersTheClipAndA3dmArchiveAndPasteBringsACopyBackSelected)
{
    GeomObjectBase* box = AddBox(true);
    RunCommand(L"CopyClipboard");
    ASSERT_EQ(ScriptErrors(), std::vector<std::wstring>{});
    ASSERT_TRUE(OnTheClipboard(ClipboardFormat_QorGeometry));
    // The promised type is rendered only now, as another program reads it.
    const QByteArray archive = GetPasteboard()->mimeData()->data(CreateUtiFromClipboardFormat(ClipboardFormat_3DM));
    EXPECT_TRUE(archive.startsWith("3D Geometry File Format")) << archive.left(32).toStdString();

    RunCommand(L"Paste");
    ASSERT_EQ(ScriptErrors(), std::vector<std::wstring>{});
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(shown.front(), box);
    EXPECT_FALSE(box->IsSelected());
    EXPECT_EQ(shown.back()->GetType(), GeomObject_BRep);
    EXPECT_TRUE(shown.back()->IsSelected());
    Undo();
    EXPECT_EQ(ShownObjects(), std::vector<GeomObjectBase*>{box});
}

TEST_F(ClipboardCommandsTest, CutRemovesTheSelectionUntilUndoAndPastesBack)
{
    AddBox(true);
    RunCommand(L"Cut");
    ASSERT_EQ(ScriptErrors(), std::vector<std::wstring>{});
    EXPECT_TRUE(ShownObjects().empty());
    EXPECT_TRUE(OnTheClipboard(ClipboardFormat_QorGeometry));
    Undo();
    ASSERT_EQ(1u, ShownObjects().size());
    EXPECT_EQ(ShownObjects().front()->GetType(), GeomObject_BRep);

    Redo();
    RunCommand(L"Paste");
    ASSERT_EQ(1u, ShownObjects().size());
    EXPECT_EQ(ShownObjects().front()->GetType(), GeomObject_BRep);
}

TEST_F(ClipboardCommandsTest, WithNothingSelectedTheClipboardAndTheDocumentStayAsTheyWere)
{
    AddBox(false);
    for (const wchar_t* command : {L"CopyClipboard", L"Cut", L"CopyClipboardWithOrigin"})
    {
        SCOPED_TRACE(testing::Message() << QString::fromWCharArray(command).toStdString());
        RunCommand(command, {Pick({5, 6, 7})});
        EXPECT_EQ(ScriptErrors(), std::vector<std::wstring>{});
        EXPECT_EQ(1u, ShownObjects().size());
        EXPECT_EQ(GetPasteboard()->text(), "before");
    }
}

// A copy with origin waits for its origin: a cancelled pick copies nothing.  (The part paste that takes the
// origin places with the orientation picker in the window: the main window's tests drive it.)
TEST_F(ClipboardCommandsTest, ACopyWithOriginWhosePickIsCancelledCopiesNothing)
{
    AddBox(true);
    RunCommand(L"CopyClipboardWithOrigin");
    EXPECT_EQ(ScriptErrors(), std::vector<std::wstring>{});
    EXPECT_EQ(GetPasteboard()->text(), "before");
}
} // namespace
