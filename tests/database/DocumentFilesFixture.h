#pragma once

#include "DatabaseFixture.h"

#include "database/DocumentFileServices.h"
#include "database/FileExchangeLinks.h"
#include "objects/PointObject.h"
#include "runtime/DialogServices.h"
#include "runtime/Settings.h"

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

// A document with fake readers and writers: a ".3dm" or foreign file holds the number of point-like objects
// it stands for; writers write the number of objects they were asked for. Dialogs and messages are
// recorded, and answered as the test sets.
class DocumentFilesTest : public DatabaseTest
{
protected:
    DocumentFilesTest() : m_SavedLinks(GetFileExchangeLinks()), m_SavedServices(GetDocumentFileServices())
    {
        Settings.SetIniFile(m_Dir.filePath("qor.ini").toStdWString());
        FileExchangeLinks& links = GetFileExchangeLinks();
        links.loadRhinoFile = [this](const std::wstring& path, LoadMethod_Type method, ObjectRefList* objects,
                                     BaseParamPlane<double>*) { return Read(path, method, objects); };
        links.loadHWFile = [this](const std::wstring& path, GeometryFile_Type, LoadMethod_Type method,
                                  ObjectRefList* objects) { return Read(path, method, objects); };
        links.saveRhinoFile = [this](const std::wstring& path, SaveMethod_Type method)
        { return Write(path, method); };
        links.saveHWFile = [this](const std::wstring& path, GeometryFile_Type, SaveMethod_Type method)
        { return Write(path, method); };

        DocumentFileServices& services = GetDocumentFileServices();
        services.openFileDialog = [this](std::wstring& path, const FileFilterInfo* filters, unsigned count,
                                         unsigned& index, const std::wstring& title, bool*)
        { return Dialog(path, filters, count, index, title); };
        services.saveFileDialog = [this](std::wstring& path, const FileFilterInfo* filters, unsigned count,
                                         unsigned& index, const std::wstring& title)
        { return Dialog(path, filters, count, index, title); };
        services.askSaveChanges = [this]
        {
            ++m_Questions;
            return m_Answer;
        };
        DialogServices dialogs;
        dialogs.messageBox = [this](const std::wstring&, const std::wstring& message, int)
        {
            m_Messages.push_back(message);
            return c_MessageBoxOK;
        };
        SetDialogServices(dialogs);
    }
    ~DocumentFilesTest() override
    {
        GetFileExchangeLinks() = m_SavedLinks;
        GetDocumentFileServices() = m_SavedServices;
        SetDialogServices(DialogServices());
        Settings.SetIniFile(L"");
    }

    std::wstring PathOf(const char* name) const { return m_Dir.filePath(name).toStdWString(); }
    void WriteFile(const std::wstring& path, const std::string& text) const
    {
        std::ofstream(QString::fromStdWString(path).toStdString()) << text;
    }
    std::string ReadFile(const std::wstring& path) const
    {
        std::ifstream in(QString::fromStdWString(path).toStdString());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void AddObjects(int count, bool selected = false)
    {
        for (int i = 0; i < count; ++i)
        {
            CRefPtr<GeomObjectBase> object = CreatePointObject({double(i), 0, 0});
            object->SetFlagBits(ObjectFlags::Selected, selected);
            m_Database->AddObject(object);
        }
    }

    bool Read(const std::wstring& path, LoadMethod_Type method, ObjectRefList* objects)
    {
        m_ReadPaths.push_back(path);
        int count = 0;
        if (!(std::istringstream(ReadFile(path)) >> count) || count < 0)
            return false;
        for (int i = 0; i < count; ++i)
        {
            CRefPtr<GeomObjectBase> object = CreatePointObject({double(i), 0, 0});
            if (method == LoadMethod_Import)
                object->SetFlagBits(ObjectFlags::Selected, true);
            m_Database->AddObject(object);
            if (objects)
                objects->push_back(object);
        }
        return true;
    }
    bool Write(const std::wstring& path, SaveMethod_Type method)
    {
        m_WriteMethods.push_back(method);
        if (m_WriterFails)
        {
            WriteFile(path, "partial");
            return false;
        }
        std::vector<GeomObjectBase*> selected;
        m_Database->GetSelectedObjects(selected);
        WriteFile(path, std::to_string(method == SaveMethod_Selected ? selected.size()
                                                                     : m_Database->GetObjectCount()));
        return true;
    }
    bool Dialog(std::wstring& path, const FileFilterInfo* filters, unsigned count, unsigned& index,
                const std::wstring& title)
    {
        m_DialogFilters.assign(filters, filters + count);
        m_DialogIndex = index;
        m_DialogTitle = title;
        m_DialogInitialName = path;
        ++m_Dialogs;
        if (m_DialogAnswer.empty())
            return false;
        path = m_DialogAnswer;
        return true;
    }

    QTemporaryDir m_Dir;
    FileExchangeLinks m_SavedLinks;
    DocumentFileServices m_SavedServices;
    std::vector<std::wstring> m_ReadPaths;
    std::vector<SaveMethod_Type> m_WriteMethods;
    bool m_WriterFails = false;
    std::vector<std::wstring> m_Messages;
    int m_Dialogs = 0;
    std::vector<FileFilterInfo> m_DialogFilters;
    unsigned m_DialogIndex = 0;
    std::wstring m_DialogTitle;
    std::wstring m_DialogInitialName;
    std::wstring m_DialogAnswer;
    int m_Questions = 0;
    int m_Answer = -1;
};
