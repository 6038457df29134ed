#pragma once
// The properties and settings sections of a model file.  Units, tolerances,
// notes and the library version are read into fields; every other record
// of the sections (views, render settings, preview image, ...) is kept as
// read and written back.
#include <vector>

#include "platform/opennurbs/ON_3dmRawRecord.h"
#include "platform/opennurbs/ON_3dmView.h"
#include "platform/opennurbs/ON_Base.h"

class ON_BinaryArchive;


struct ON_3dmNotes {
  ON_wString m_notes;
  bool m_bVisible = false;
  bool m_bHTML = false;
  int m_window_left = 0, m_window_top = 0, m_window_right = 0, m_window_bottom = 0;
};

class ON_3dmProperties {
public:
  ON_3dmNotes m_Notes;
  unsigned m_opennurbs_version = 0;
  // Records other than the notes and the version, in file order; they are
  // written back only into archives of the same chunk layout.
  std::vector<ON_3dmRawRecord> m_kept;
  int m_kept_3dm_version = 0;
};

struct ON_3dmUnitsAndTolerances {
  ON::LengthUnitSystem m_unit_system = ON::LengthUnitSystem::Millimeters;
  double m_absolute_tolerance = 0.001;
  double m_angle_tolerance = 0.017453292519943295;  // one degree
  double m_relative_tolerance = 0.01;
  int m_distance_display_mode = 0;  // 0 decimal, 1 fractional, 2 feet and inches
  int m_distance_display_precision = 3;
  // How many of the model's units make a meter (a custom unit's size) and
  // the unit's name, as the file gives them.
  double m_custom_unit_scale = 1.0;
  ON_wString m_custom_unit_name;
};

class ON_3dmSettings {
public:
  ON_3dmUnitsAndTolerances m_ModelUnitsAndTolerances;
  // The model's views (in the order Top, Front, Right, Perspective when
  // this system writes them).
  std::vector<ON_3dmView> m_views;
  int m_current_layer_index = 0;
  int m_current_font_index = 0;
  int m_current_dimstyle_index = 0;
  std::vector<ON_3dmRawRecord> m_kept;
  int m_kept_3dm_version = 0;
};
