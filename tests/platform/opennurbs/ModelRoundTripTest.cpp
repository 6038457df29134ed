// A corpus file written in its own version and read again gives the same
// model: the same objects with the same geometry and attributes, the same
// settings and tables, compared as values rather than as kept bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorpusFiles.h"
#include "platform/opennurbs/opennurbs.h"

namespace {

// Coordinates go in as x, y, z, three numbers per point. The resulting lists are compared element
// by element, so this order has to stay the same for both models.
void add(std::vector<double>& out, const ON_3dPoint& p) { out.insert(out.end(), {p.x, p.y, p.z}); }

// The geometry as numbers: NURBS forms of curves, points of surfaces on a
// grid, B-rep vertices, edge points and faces, annotation points.
std::vector<double> samples(const ON_Object& object) {
  // Everything is appended to one flat list in a fixed order, and the caller compares two such
  // lists exactly, length included. An object that matches none of the casts below gives an empty
  // list; the caller compares the bytes of ON_UnknownObject separately.
  std::vector<double> out;
  // The domain comes first, so a surface with the same shape but another parameter range still
  // differs. With the 5 by 5 grid that makes 4 + 25 * 3 = 79 numbers per surface.
  auto surfaceGrid = [&out](const ON_Surface& s) {
    const ON_Interval u = s.Domain(0), v = s.Domain(1);
    out.insert(out.end(), {u[0], u[1], v[0], v[1]});
    // Dividing by 4.0 keeps the fractions 0, 0.25, 0.5, 0.75 and 1, so both ends of the domain are
    // sampled. On a domain from 2 to 6, i = 1 gives parameter 3.
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 4; ++j) add(out, s.PointAt(u.ParameterAt(i / 4.0), v.ParameterAt(j / 4.0)));
  };
  // The result of GetNurbForm is recorded along with the data, so a curve that converts in one
  // model and not in the other shows up as a difference.
  auto curveForm = [&out](const ON_Curve& c) {
    ON_NurbsCurve n;
    out.push_back(c.GetNurbForm(n));
    // The sizes precede the variable-length knots and control points, so a different split between
    // the two cannot go unnoticed. A curve of order 4 with 4 control points has 4 + 4 - 2 = 6
    // knots here.
    out.insert(out.end(), {double(n.Dimension()), double(n.Order()), double(n.CVCount())});
    out.insert(out.end(), n.m_knot.begin(), n.m_knot.end());
    out.insert(out.end(), n.m_cv.begin(), n.m_cv.end());
  };
  if (const auto* p = ON_Point::Cast(&object)) add(out, p->point);
  if (const auto* c = dynamic_cast<const ON_Curve*>(&object)) curveForm(*c);
  if (const auto* s = dynamic_cast<const ON_Surface*>(&object)) surfaceGrid(*s);
  if (const auto* b = ON_Brep::Cast(&object)) {
    for (const ON_BrepVertex& v : b->m_V) add(out, v.point);
    // Edges are sampled at the start, middle and end of their own domain rather than of the
    // underlying curve, so an edge that uses only part of its curve is compared on that part.
    for (size_t e = 0; e < b->m_E.size(); ++e)
      for (double t : {0.0, 0.5, 1.0}) add(out, b->EdgePointAt(static_cast<int>(e), b->m_E[e].m_domain.ParameterAt(t)));
    for (const ON_BrepFace& f : b->m_F) {
      // These three numbers are written before the surface is looked up, so a face without a
      // usable surface still takes part in the comparison.
      out.insert(out.end(), {double(f.m_bRev), double(f.m_si), double(f.m_li.size())});
      // The index is checked for range before it is used, then the entry for null, since a surface
      // slot can be empty. Such a face adds no grid.
      if (f.m_si >= 0 && static_cast<size_t>(f.m_si) < b->m_S.size() && b->m_S[static_cast<size_t>(f.m_si)])
        surfaceGrid(*b->m_S[static_cast<size_t>(f.m_si)]);
    }
    for (const ON_BrepTrim& t : b->m_T) {
      out.insert(out.end(), {double(t.m_ei), double(t.m_bRev3d), double(t.m_type), double(t.m_iso)});
      // The same guard as for surfaces: a trim with no parameter-plane curve contributes only its
      // four numbers.
      if (t.m_c2i >= 0 && static_cast<size_t>(t.m_c2i) < b->m_C2.size() && b->m_C2[static_cast<size_t>(t.m_c2i)])
        curveForm(*b->m_C2[static_cast<size_t>(t.m_c2i)]);
    }
  }
  if (const auto* a = ON_Annotation2::Cast(&object)) {
    out.insert(out.end(), {double(a->Type()), a->Height(), double(a->Index())});
    add(out, a->Plane().origin);
    for (int i = 0; i < a->PointCount(); ++i) add(out, a->Point3d(i));
  }
  return out;
}

void expectSameAttributes(const ON_3dmObjectAttributes& a, const ON_3dmObjectAttributes& b) {
  EXPECT_EQ(a.m_uuid, b.m_uuid);
  EXPECT_EQ(a.m_name, b.m_name);
  EXPECT_EQ(a.m_url, b.m_url);
  EXPECT_EQ(a.m_layer_index, b.m_layer_index);
  EXPECT_EQ(a.m_linetype_index, b.m_linetype_index);
  EXPECT_EQ(a.m_material_index, b.m_material_index);
  EXPECT_EQ(a.m_color.m_color, b.m_color.m_color);
  EXPECT_EQ(a.m_color_source, b.m_color_source);
  EXPECT_EQ(a.m_wire_density, b.m_wire_density);
  EXPECT_EQ(a.Mode(), b.Mode());
  EXPECT_EQ(a.IsVisible(), b.IsVisible());
  EXPECT_EQ(a.m_group, b.m_group);
  // Only the number of user data items is compared here, not their contents.
  EXPECT_EQ(a.UserData().size(), b.UserData().size());
}

// Numbers are compared exactly, without a tolerance. A failed ASSERT leaves only this function, so
// the calling test still goes on to the tables and objects.
void expectSameSettings(const ON_3dmSettings& a, const ON_3dmSettings& b) {
  const ON_3dmUnitsAndTolerances &u = a.m_ModelUnitsAndTolerances, &v = b.m_ModelUnitsAndTolerances;
  EXPECT_EQ(u.m_unit_system, v.m_unit_system);
  EXPECT_EQ(u.m_absolute_tolerance, v.m_absolute_tolerance);
  EXPECT_EQ(u.m_angle_tolerance, v.m_angle_tolerance);
  EXPECT_EQ(u.m_relative_tolerance, v.m_relative_tolerance);
  EXPECT_EQ(u.m_distance_display_mode, v.m_distance_display_mode);
  EXPECT_EQ(u.m_distance_display_precision, v.m_distance_display_precision);
  EXPECT_EQ(u.m_custom_unit_scale, v.m_custom_unit_scale);
  EXPECT_EQ(u.m_custom_unit_name, v.m_custom_unit_name);
  // The sizes must agree before the loop, because it indexes both lists with the length of the
  // first.
  ASSERT_EQ(a.m_views.size(), b.m_views.size());
  for (size_t i = 0; i < a.m_views.size(); ++i) {
    EXPECT_EQ(a.m_views[i].m_name, b.m_views[i].m_name);
    EXPECT_EQ(a.m_views[i].m_vp.CameraLocation(), b.m_views[i].m_vp.CameraLocation());
  }
  EXPECT_EQ(a.m_current_layer_index, b.m_current_layer_index);
  EXPECT_EQ(a.m_current_font_index, b.m_current_font_index);
  EXPECT_EQ(a.m_current_dimstyle_index, b.m_current_dimstyle_index);
  ASSERT_EQ(a.m_kept.size(), b.m_kept.size());
  for (size_t i = 0; i < a.m_kept.size(); ++i) EXPECT_TRUE(a.m_kept[i].body == b.m_kept[i].body);
}

// Entries are paired by position, so a table that comes back in another order fails even when its
// contents are the same.
void expectSameTables(const ONX_Model& a, const ONX_Model& b) {
  ASSERT_EQ(a.m_layer_table.size(), b.m_layer_table.size());
  for (size_t i = 0; i < a.m_layer_table.size(); ++i) {
    const ON_Layer &x = *a.m_layer_table[i], &y = *b.m_layer_table[i];
    EXPECT_EQ(x.m_name, y.m_name);
    EXPECT_EQ(x.m_layer_index, y.m_layer_index);
    EXPECT_EQ(x.m_layer_id, y.m_layer_id);
    EXPECT_EQ(x.m_parent_layer_id, y.m_parent_layer_id);
    EXPECT_EQ(x.m_color.m_color, y.m_color.m_color);
    EXPECT_EQ(x.m_plot_color.m_color, y.m_plot_color.m_color);
    EXPECT_EQ(x.m_plot_weight_mm, y.m_plot_weight_mm);
    EXPECT_EQ(x.IsVisible(), y.IsVisible());
    EXPECT_EQ(x.IsLocked(), y.IsLocked());
    EXPECT_EQ(x.m_linetype_index, y.m_linetype_index);
    EXPECT_EQ(x.m_material_index, y.m_material_index);
  }
  ASSERT_EQ(a.m_font_table.size(), b.m_font_table.size());
  for (size_t i = 0; i < a.m_font_table.size(); ++i) {
    const ON_Font &x = *a.m_font_table[i], &y = *b.m_font_table[i];
    EXPECT_EQ(x.m_font_name, y.m_font_name);
    EXPECT_EQ(x.m_font_face_name, y.m_font_face_name);
    EXPECT_EQ(x.m_font_weight, y.m_font_weight);
    EXPECT_EQ(x.m_font_italic, y.m_font_italic);
    EXPECT_EQ(x.m_font_id, y.m_font_id);
  }
  ASSERT_EQ(a.m_dimstyle_table.size(), b.m_dimstyle_table.size());
  for (size_t i = 0; i < a.m_dimstyle_table.size(); ++i)
    EXPECT_TRUE(a.m_dimstyle_table[i]->CompareFields(*b.m_dimstyle_table[i])) << "dimension style " << i;
  // These are pointers to members, which lets one loop body serve each table of type
  // ONX_Model_RawTable. A table of another type needs its own block, as layers, fonts and
  // dimension styles have above.
  for (auto table : {&ONX_Model::m_bitmap_table, &ONX_Model::m_texture_mapping_table, &ONX_Model::m_material_table,
                     &ONX_Model::m_linetype_table, &ONX_Model::m_group_table, &ONX_Model::m_light_table,
                     &ONX_Model::m_hatch_pattern_table, &ONX_Model::m_idef_table, &ONX_Model::m_history_record_table}) {
    const ONX_Model_RawTable &x = a.*table, &y = b.*table;
    ASSERT_EQ(x.m_records.size(), y.m_records.size());
    for (size_t i = 0; i < x.m_records.size(); ++i) EXPECT_TRUE(x.m_records[i].body == y.m_records[i].body);
  }
  ASSERT_EQ(a.m_userdata_table.size(), b.m_userdata_table.size());
  for (size_t i = 0; i < a.m_userdata_table.size(); ++i)
    EXPECT_TRUE(a.m_userdata_table[i].m_goo == b.m_userdata_table[i].m_goo);
}

}  // namespace

// Each file is read, written to memory in the version it was read with, and read again into a
// second model, which is then compared with the first.
TEST(ThreeDmModelRoundTrip, FilesWrittenInTheirOwnVersionGiveTheSameModel) {
  const std::vector<std::string> files = corpusFiles();
  // Without a corpus the test reports itself as skipped, so an empty run is not mistaken for a
  // pass.
  if (files.empty()) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  size_t objects = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    ONX_Model model;
    ASSERT_TRUE(model.Read(path.c_str()));
    ON_WriteMemoryArchive out;
    // Starting at -1 means the check for 0 passes only if Write really stores a count.
    int leftOut = -1;
    ASSERT_TRUE(model.Write(out, model.m_3dm_file_version, nullptr, &leftOut));
    EXPECT_EQ(leftOut, 0);
    // The reader is given a pointer into the writer's bytes, so the writer is declared first and
    // outlives it.
    ON_ReadOnlyMemoryFile in(out.Bytes().data(), out.Bytes().size());
    ONX_Model copy;
    ASSERT_TRUE(copy.Read(in));
    EXPECT_EQ(copy.m_3dm_file_version, model.m_3dm_file_version);
    EXPECT_EQ(copy.m_properties.m_Notes.m_notes, model.m_properties.m_Notes.m_notes);
    expectSameSettings(model.m_settings, copy.m_settings);
    expectSameTables(model, copy);
    ASSERT_EQ(copy.m_object_table.size(), model.m_object_table.size());
    for (size_t i = 0; i < model.m_object_table.size(); ++i, ++objects) {
      SCOPED_TRACE("object " + std::to_string(i));
      const ON_Object &a = *model.m_object_table[i].m_object, &b = *copy.m_object_table[i].m_object;
      EXPECT_EQ(a.ModelObjectClassUuid(), b.ModelObjectClassUuid());
      expectSameAttributes(model.m_object_table[i].m_attributes, copy.m_object_table[i].m_attributes);
      EXPECT_EQ(samples(a), samples(b));
      EXPECT_EQ(a.UserData().size(), b.UserData().size());
      const auto* raw = ON_UnknownObject::Cast(&a);
      // The second cast is tested before it is dereferenced, so an object that comes back as a
      // different class fails the expectation instead of crashing.
      if (raw) EXPECT_TRUE(ON_UnknownObject::Cast(&b) && raw->m_data == ON_UnknownObject::Cast(&b)->m_data);
    }
  }
  std::cout << objects << " objects of " << files.size() << " files compared after writing in their own version\n";
}

// A custom unit's scale and name, and objects stored without ids.
TEST(ThreeDmModelRoundTrip, CustomUnitsAndMissingIdsComeRight) {
  ONX_Model model;
  ON_3dmUnitsAndTolerances& u = model.m_settings.m_ModelUnitsAndTolerances;
  u.m_unit_system = ON::LengthUnitSystem::CustomUnits;
  // This is 1 / 0.9144, about 1.0936 units to the metre. It has no exact binary form, so the exact
  // comparison below needs the double to be stored unrounded.
  u.m_custom_unit_scale = 1.0 / 0.3048 / 3;
  u.m_custom_unit_name = L"yard";
  // Two objects are needed so that the ids they come back with can be compared with each other.
  for (int i = 0; i < 2; ++i) {
    ONX_Model_Object mo;
    mo.m_object.reset(new ON_Point(ON_3dPoint(i, 0, 0)));
    model.m_object_table.push_back(std::move(mo));
  }
  // The same model is written once per version, so each pass starts from objects that were given
  // no ids here.
  for (int version : {3, 4, 5, 50}) {
    SCOPED_TRACE(version);
    ON_WriteMemoryArchive out;
    ASSERT_TRUE(model.Write(out, version));
    ON_ReadOnlyMemoryFile in(out.Bytes().data(), out.Bytes().size());
    ONX_Model back;
    ASSERT_TRUE(back.Read(in));
    const ON_3dmUnitsAndTolerances& v = back.m_settings.m_ModelUnitsAndTolerances;
    EXPECT_EQ(v.m_unit_system, u.m_unit_system);
    EXPECT_EQ(v.m_custom_unit_scale, u.m_custom_unit_scale);
    EXPECT_EQ(v.m_custom_unit_name, u.m_custom_unit_name);
    ASSERT_EQ(back.m_object_table.size(), 2u);
    EXPECT_FALSE(ON_UuidIsNil(back.m_object_table[0].m_attributes.m_uuid));
    EXPECT_FALSE(ON_UuidIsNil(back.m_object_table[1].m_attributes.m_uuid));
    // The two checks above would also pass if both objects came back with one shared id; this one
    // rules that out.
    EXPECT_NE(back.m_object_table[0].m_attributes.m_uuid, back.m_object_table[1].m_attributes.m_uuid);
  }
}
