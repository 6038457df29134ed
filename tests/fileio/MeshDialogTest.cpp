// The mesh export dialog as a user meets it: a save-as of an OBJ opens the page over the document, the
// command area shows the counts, and clicks and typed values change the previews.

#include "MeshFixtures.h"

#include "../tessellation/OcctSolids.h"
#include "../ui/PanelTestPages.h"
#include "../ui/RecordingCommandArea.h"
#include "../ui/PopupTestSupport.h"

#include "commands/CommandUILink.h"
#include "database/GeometryDatabase.h"
#include "fileio/MeshExportSettings.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"
#include "tessellation/MeshExport.h"
#include "ui/Dialog.h"

#include "platform/kernel/occt/OcctConvert.h"

#include <QTemporaryDir>
#include <map>

namespace
{
using namespace mesh_fixtures;

// The dialogs need the widgets' application object before any test makes a plain one.
class WidgetsApplication : public ::testing::Environment
{
public:
    void SetUp() override { EnsureTestApplication(); }
};
// The variable is there for its initialiser, which registers the environment before main runs the
// tests. GoogleTest takes ownership of the object and deletes it, so nothing here may do so.
const ::testing::Environment* const s_Application = ::testing::AddGlobalTestEnvironment(new WidgetsApplication);

// Gives each test a document with one selected torus and a command area that records what it is
// shown. The save-as does not return while the dialog is open, so a test queues its steps with
// Then first and calls SaveAs afterwards; the steps run inside that call, from the dialog's event
// loop.
class MeshDialogTest : public PopupTest
{
protected:
    void SetUp() override
    {
        // The settings file is redirected before the base set-up and reset only after the base
        // tear-down, so both run against the file in the temporary folder.
        Settings.SetIniFile(m_Dir.filePath("qor.ini").toStdWString());
        PopupTest::SetUp();
        // As after start-up: the nested loops' hooks run.
        g_Initialized = true;
        SetCommandUIContainer(&m_Area);

        BRep::CreateOptions options;
        options.noMeshes = true;
        m_Torus = BRep::Create(FromOcctShape(*GetIwContext(), BRepPrimAPI_MakeTorus(3, 1).Shape(), 0.001), options);
        Database().AddObject(m_Torus.Get());
        m_Torus->SetSelected(true);
        // The mesh settings are global and outlast a test, and the tests here change them. Setting
        // them again gives each test the same start: a coarse angle, shading with edges, and no
        // welding.
        GetMeshSettingsManager().angle = 20;
        GetMeshSettingsManager().display = L"shadedwithedges";
        GetMeshSettingsManager().weld = false;
    }
    void TearDown() override
    {
        // The mesh threads are ended first, while the torus and the document still exist. The
        // command area is unhooked here too, because m_Area goes away with the fixture and the
        // global pointer would outlive it.
        CleanupMeshThreads();
        SetCommandUIContainer(nullptr);
        m_Torus.Reset();
        g_Initialized = false;
        PopupTest::TearDown();
        Settings.SetIniFile(std::wstring());
    }

    static GeometryDatabase& Database() { return *GetGeometryDatabase(); }
    // Null while there is no dialog manager yet or the page is not open, so the waiting conditions
    // can ask from the start.
    static Dialog* MeshDialog() { return GetDialogManager() ? GetDialogManager()->FindPopupWindow(L"qor://ui/MeshDialog.htm") : nullptr; }

    // The previews in the document.
    static std::vector<MeshObject*> Previews()
    {
        std::vector<MeshObject*> meshes;
        for (GeomObjectBase* object : Database().GetMeshObjects())
            meshes.push_back(static_cast<MeshObject*>(object));
        return meshes;
    }
    std::wstring Shown(const wchar_t* id)
    {
        QorVariant value;
        m_Area.GetElementProperty(id, L"textContent", value);
        return value.ToString();
    }
    // The previews are in and the command area shows their counts.
    bool CountsShown()
    {
        // One torus gives one preview, so any other number means the meshing is still under way.
        const std::vector<MeshObject*> previews = Previews();
        if (previews.size() != 1)
            return false;
        const Mesh& mesh = previews.front()->GetMesh();
        // Both texts are compared with the mesh now in the document, so counts left over from the
        // previous mesh do not pass for the new ones. They have to be plain digits, as to_wstring
        // writes them.
        return Shown(L"numpoints") == std::to_wstring(mesh.vertexCount) &&
               Shown(L"numpolys") == std::to_wstring(mesh.polygonCount);
    }
    static void Type(const char* id, const QString& text) { TypeIntoField(MeshDialog(), id, text); }

    // Runs the action once the condition holds; when it never does, says what was waited for and closes
    // the dialog, so that the export ends.
    void Then(const char* what, std::function<bool()> condition, std::function<void()> action, int tries = 2000)
    {
        // Polls by queuing itself again every 10 ms, so 2000 tries last at least 20 seconds. The
        // timers fire only while an event loop runs. The lambda is mutable so that condition and
        // action can be moved on into the next try; the text is kept as a bare pointer and must be
        // a literal.
        QTimer::singleShot(10,
                           [=, this]() mutable
                           {
                               if (condition())
                                   action();
                               else if (tries > 0)
                                   Then(what, std::move(condition), std::move(action), tries - 1);
                               else
                               {
                                   ADD_FAILURE() << "never: " << what << "; previews " << Previews().size()
                                                 << ", points shown "
                                                 << QString::fromStdWString(Shown(L"numpoints")).toStdString();
                                   // Closing the window ends the dialog's loop. Without it SaveAs
                                   // would never return, and a missed condition would hang the
                                   // test program instead of failing one test.
                                   if (Dialog* dialog = MeshDialog())
                                       dialog->GetFrameWidget()->close();
                               }
                           });
    }

    QTemporaryDir m_Dir;
    RecordingCommandArea m_Area;
    CRefPtr<BRep> m_Torus;
    ScriptErrorsFail m_Errors;
};

TEST_F(MeshDialogTest, OptionChangesRemeshAndCancelWritesNothing)
{
    const std::wstring path = m_Dir.filePath("ring.obj").toStdWString();
    {
        QFile old(QString::fromStdWString(path));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    MeshObject* first = nullptr;
    MeshObject* second = nullptr;
    bool weldOnlyKept = false, hiddenMeanwhile = false;
    // The steps capture the locals by reference. That holds because they run inside the SaveAs
    // call below, while this function is still active. Each further step is queued from within the
    // one before, so they run strictly in order.
    Then("the first previews", [this] { return IsShown(MeshDialog()) && CountsShown(); },
              [&]
              {
                  first = Previews().front();
                  hiddenMeanwhile = m_Torus->IsHidden();
                  Type("angle", "5");
                  // A new angle replaces the preview object, so a different pointer shows the
                  // remeshing. The list may be empty in between, hence the check before front().
                  Then("the previews of the new angle", [&] { return !Previews().empty() && Previews().front() != first && CountsShown(); },
                            [&]
                            {
                                second = Previews().front();
                                ClickElement(MeshDialog(), "weld");
                                Then("welding on", [&] { return GetMeshSettingsManager().weld; },
                                          [&]
                                          {
                                              // Welding changes only the setting here: the preview
                                              // is still the same object, so no new mesh was made
                                              // for it.
                                              weldOnlyKept = Previews().front() == second;
                                              ClickElement(MeshDialog(), "DialogCancel");
                                          });
                            });
              });
    // The dialog opens inside this call and the queued steps work it. The result is false because
    // the last step clicks cancel.
    EXPECT_FALSE(Database().SaveAs(path, std::wstring(), FileNameOptions()));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(hiddenMeanwhile);
    // Cancelling drops the export but not the options: the typed angle stays in the settings
    // manager.
    EXPECT_EQ(5, GetMeshSettingsManager().angle);
    EXPECT_GT(second->GetMesh().polygonCount, first->GetMesh().polygonCount);
    EXPECT_TRUE(weldOnlyKept);
    // Cancelled: nothing written, the old file whole, the document as it was.
    EXPECT_EQ("the old file", ReadAll(path));
    EXPECT_TRUE(Previews().empty());
    EXPECT_FALSE(m_Torus->IsHidden());
    EXPECT_TRUE(m_Torus->IsSelected());
    EXPECT_EQ(nullptr, MeshDialog());
}

TEST_F(MeshDialogTest, APreviewChangeKeepsTheMeshesAndConfirmingWritesThem)
{
    const std::wstring path = m_Dir.filePath("ring.obj").toStdWString();
    // A place on no screen is forgotten: the dialog opens where dialogs open.
    GetMeshSettingsManager().dialogLocation = QPoint(-50000, -50000);
    GetMeshSettingsManager().dialogLocationValid = true;
    MeshObject* preview = nullptr;
    bool keptAfterDisplayChange = false, wireframe = false, infoShown = false, placedOnScreen = false;
    Then("the first previews", [this] { return IsShown(MeshDialog()) && CountsShown(); },
         [&]
         {
             preview = Previews().front();
             infoShown = m_Area.pages == std::vector<std::wstring>{L"qor://ui/MeshInfo.htm"};
             // The flag is cleared once the dialog has opened and the stored place has been turned
             // down. It is read here, inside the step, because closing the dialog sets it again.
             placedOnScreen = !GetMeshSettingsManager().dialogLocationValid &&
                              MeshDialog()->GetFrameWidget()->pos() != QPoint(-50000, -50000);
             // A value assigned by script raises no change event in the browser, so one is sent by
             // hand. It starts at the inner select and bubbles, so that listeners on the elements
             // around it receive it too.
             MeshDialog()->GetFrame()->evaluateJavaScript(
                 "var box = document.getElementById('meshdisplay'); box.value = 'wireframe';"
                 "box.querySelector('select').dispatchEvent(new Event('change', {bubbles: true}));");
             // The set-up starts with shading and edges, so shading going off is the sign that the
             // new look has arrived. The edges stay on, and the same preview object shows that a
             // change of look needs no new mesh.
             Then("the wireframe look", [&] { return !Previews().empty() && !Previews().front()->showShading; },
                  [&]
                  {
                      keptAfterDisplayChange = Previews().front() == preview;
                      wireframe = Previews().front()->showEdges;
                      ClickElement(MeshDialog(), "DialogOK");
                  });
         });
    ASSERT_TRUE(Database().SaveAs(path, std::wstring(), FileNameOptions()));
    EXPECT_TRUE(infoShown);
    EXPECT_TRUE(placedOnScreen);
    // Where it was when it closed is kept for the next time.
    EXPECT_TRUE(GetMeshSettingsManager().dialogLocationValid);
    // The info page that was in the command area during the dialog is taken away again when it
    // closes.
    EXPECT_TRUE(m_Area.pages.empty());
    EXPECT_TRUE(keptAfterDisplayChange);
    EXPECT_TRUE(wireframe);
    EXPECT_EQ(L"wireframe", GetMeshSettingsManager().display);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->GetMesh().polygonCount, LinesStartingWith(ReadAll(path), "f ").size());
    EXPECT_TRUE(Previews().empty());
    EXPECT_FALSE(m_Torus->IsHidden());
}
} // namespace
