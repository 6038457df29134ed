#pragma once

#include "../database/DatabaseFixture.h"

#include "database/DocumentFileWrite.h"
#include "FileSizeLimit.h"
#include "TestStyles.h"

#include "database/Styles.h"
#include "fileio/ONFileLoader.h"
#include "fileio/ONRoundTripData.h"
#include "runtime/DialogServices.h"
#include "runtime/Settings.h"

#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/opennurbs/CorpusFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <string>
#include <vector>

// A fresh document that loads 3DM files through the real readers, with messages recorded and the
// conversion pool's thread count set by the test.
class ThreeDmLoadTest : public DatabaseTest
{
protected:
    ThreeDmLoadTest()
    {
        Settings.SetIniFile(m_Dir.filePath("qor.ini").toStdWString());
        SetThreads(0);
        DialogServices dialogs;
        dialogs.messageBox = [this](const std::wstring& title, const std::wstring& message, int)
        {
            m_Messages.push_back(title + L": " + message);
            return c_MessageBoxOK;
        };
        SetDialogServices(dialogs);
        GetONRoundTripDataManager().Clear();
    }
    ~ThreeDmLoadTest() override
    {
        GetONRoundTripDataManager().Clear();
        SetDialogServices(DialogServices());
        Settings.SetIniFile(L"");
    }

    // 0: one thread per core.
    void SetThreads(unsigned threads) { Settings.SetValue(L"Settings", L"FileLoaderThreadLimit", threads); }

    std::wstring Path(const std::string& name) const { return m_Dir.filePath(QString::fromStdString(name)).toStdWString(); }

    // The model written as a 3DM file of the version in the test's folder.
    std::wstring Write(const ONX_Model& model, const std::string& name, int version = 50,
                       const char* comment = nullptr) const
    {
        const std::wstring path = Path(name);
        EXPECT_TRUE(model.Write(QString::fromStdWString(path).toLocal8Bit().constData(), version, comment));
        return path;
    }

    bool Open(const std::wstring& path) { return LoadRhinoFile(path, LoadMethod_Open, nullptr, nullptr, nullptr); }

    std::vector<GeomObjectBase*> Objects() const
    {
        std::vector<GeomObjectBase*> out;
        for (const CRefPtr<GeomObjectBase>& o : m_Database->GetObjects())
            out.push_back(o.Get());
        return out;
    }

    static void SetStyles(std::initializer_list<std::pair<const wchar_t*, uint32_t>> styles) { SetTestStyles(styles); }

    // A save of `name` (under a folder of its own, "save/") over an old file, with the process allowed no
    // file larger than `limit` bytes, so that the writer fails half way. True when the old file is still
    // the only file there, byte for byte; `saved` gets the save's result.
    bool SaveOverOldFileWithLimit(const std::string& name, rlim_t limit,
                                  const std::function<bool(const std::wstring& written)>& writer, bool& saved)
    {
        if (!QDir(m_Dir.path()).mkpath("save"))
            return false;
        const std::wstring path = Path("save/" + name);
        {
            QFile old(QString::fromStdWString(path));
            if (!old.open(QIODevice::WriteOnly) || old.write("the old file") != 12)
                return false;
        }
        {
            const ScopedFileSizeLimit full(limit);
            saved = WriteDocumentFileSafely(path, writer);
        }
        QFile old(QString::fromStdWString(path));
        return old.open(QIODevice::ReadOnly) && old.readAll() == QByteArray("the old file") &&
               QDir(m_Dir.filePath("save")).entryList(QDir::Files | QDir::Hidden).size() == 1;
    }

    QTemporaryDir m_Dir;
    std::vector<std::wstring> m_Messages;
};

// An object with attributes and a fixed id, appended to the model; the model owns the object.
inline ONX_Model_Object& AddObject(ONX_Model& model, ON_Object* object, const char* id = nullptr, int layer = 0)
{
    ONX_Model_Object mo;
    mo.m_object.reset(object);
    if (id)
        mo.m_attributes.m_uuid = ON_UuidFromString(id);
    else
        ON_CreateUuid(mo.m_attributes.m_uuid);
    mo.m_attributes.m_layer_index = layer;
    model.m_object_table.push_back(std::move(mo));
    return model.m_object_table.back();
}

inline void AddLayer(ONX_Model& model, const wchar_t* name, ON_Color color, bool visible = true, bool locked = false)
{
    auto layer = std::make_unique<ON_Layer>();
    layer->SetLayerName(name);
    layer->SetColor(color);
    layer->SetVisible(visible);
    layer->SetLocked(locked);
    layer->SetLayerIndex(static_cast<int>(model.m_layer_table.size()));
    model.m_layer_table.push_back(std::move(layer));
}
