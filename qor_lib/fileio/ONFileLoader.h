#pragma once

// Opening, importing and pasting 3DM files: the archive is read on a low-priority loader thread, its
// objects are converted on a conversion pool, and the main thread adds them to the document with the
// file's styles, units, views and notes, and, on an open, its background images. An open keeps what the
// system does not use for the next save.

#include "database/FileExchangeLinks.h"
#include "database/Styles.h"

#include <memory>
#include <string>
#include <vector>

class ON_Object;

// From a file. A local file is read whole into memory first: the pool threads parse their objects from
// it, and a file cut short while it loads cannot take the program down.
bool LoadRhinoFile(const std::wstring& path, LoadMethod_Type method, ObjectRefList* objects,
                   std::vector<CRefPtr<ObjectStyle>>* styles, BaseParamPlane<double>* plane);
// From 3DM bytes (paste): never keeps data for the next save.
bool LoadRhinoFile(const unsigned char* data, size_t size, LoadMethod_Type method, ObjectRefList* objects,
                   std::vector<CRefPtr<ObjectStyle>>* styles, BaseParamPlane<double>* plane);

// One object written by the object stream's serializer; null when the bytes do not hold one.
ON_Object* UnserializeONObject(const std::vector<unsigned char>& bytes);

// What the last load made, kept and left out (for the log, and tests).
const std::string& GetLastONLoadReport();
