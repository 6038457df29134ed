#pragma once
// The whole 3DM library.
#include "platform/opennurbs/ON_3dmObjectAttributes.h"
#include "platform/opennurbs/ON_3dmSettings.h"
#include "platform/opennurbs/ON_3dmView.h"
#include "platform/opennurbs/ON_3dmTables.h"
#include "platform/opennurbs/ON_Archives.h"
#include "platform/opennurbs/ON_Base.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Geometry.h"
#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_Tcodes.h"
#include "platform/opennurbs/ONX_Model.h"
