#pragma once

#include "../objects/TestObjects.h"

#include "database/DatabaseServices.h"
#include "database/GeometryDatabase.h"

#include <gtest/gtest.h>

// The document's database, made fresh for each test, with the notices of objects counted.
class DatabaseTest : public ::testing::Test
{
protected:
    DatabaseTest() : m_Counter(false), m_SavedServices(GetDatabaseServices())
    {
        EnsureTestCoreApplication();
        m_Database = CreateDocumentGeometryDatabase();
    }
    ~DatabaseTest() override
    {
        ReleaseDocumentGeometryDatabase();
        GetDatabaseServices() = m_SavedServices;
    }

    ServiceCounter m_Counter;
    DatabaseServices m_SavedServices;
    GeometryDatabase* m_Database = nullptr;
};
