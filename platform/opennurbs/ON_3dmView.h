#pragma once
// Model views of the settings: the viewport (camera, frustum, screen port),
// its construction plane, and the view's name, target and window position.
// Parts of a view record this library does not read are kept and written
// back with the view.
#include <memory>
#include <vector>

#include "platform/opennurbs/ON_3dmRawRecord.h"
#include "platform/opennurbs/ON_Base.h"

class ON_BinaryArchive;

class ON_Viewport {
public:
  enum class projection : int { unknown = 0, parallel = 1, perspective = 2 };

  bool IsPerspectiveProjection() const { return m_projection == projection::perspective; }
  bool IsParallelProjection() const { return m_projection == projection::parallel; }
  bool SetProjection(projection p);
  ON_3dPoint CameraLocation() const { return m_camLoc; }
  ON_3dVector CameraDirection() const { return m_camDir; }
  ON_3dVector CameraUp() const { return m_camUp; }
  // Each fails, leaving the camera, for non-finite or zero input.
  bool SetCameraLocation(const ON_3dPoint& p);
  bool SetCameraDirection(const ON_3dVector& v);
  bool SetCameraUp(const ON_3dVector& v);
  bool SetFrustum(double left, double right, double bottom, double top, double near_dist, double far_dist);
  bool GetFrustum(double* left, double* right, double* bottom, double* top, double* near_dist = nullptr,
                  double* far_dist = nullptr) const;
  bool SetScreenPort(int left, int right, int bottom, int top, int near_z = 0, int far_z = 1);

  bool Read(ON_BinaryArchive& archive);
  bool Write(ON_BinaryArchive& archive) const;
  bool operator==(const ON_Viewport&) const = default;

  bool m_bValidCamera = true, m_bValidFrustum = true, m_bValidPort = false;
  projection m_projection = projection::parallel;
  ON_3dPoint m_camLoc{0, 0, 100};
  ON_3dVector m_camDir{0, 0, -1}, m_camUp{0, 1, 0};
  double m_frus[6] = {-20, 20, -20, 20, 0.1, 1000};  // left, right, bottom, top, near, far
  int m_port[6] = {0, 1000, 1000, 0, 0, 1};          // left, right, bottom, top, near, far
  ON_UUID m_viewport_id = ON_nil_uuid;
};

class ON_3dmConstructionPlane {
public:
  static ON_3dmConstructionPlane Default() { return {}; }
  bool Read(ON_BinaryArchive& archive);
  bool Write(ON_BinaryArchive& archive) const;
  bool operator==(const ON_3dmConstructionPlane&) const = default;

  ON_Plane m_plane;
  double m_grid_spacing = 1.0;
  double m_snap_spacing = 1.0;
  int m_grid_line_count = 70;
  int m_grid_thick_frequency = 5;
  ON_wString m_name;
  bool m_bDepthBuffer = true;
};

// Window of a view, as fractions of the main frame.
struct ON_3dmViewPosition {
  bool m_bMaximized = false;
  double m_wnd_left = 0, m_wnd_right = 1, m_wnd_top = 0, m_wnd_bottom = 1;
  bool operator==(const ON_3dmViewPosition&) const = default;
};

class ON_3dmView {
public:
  ON_3dPoint TargetPoint() const { return m_target; }
  void SetTargetPoint(const ON_3dPoint& p) { m_target = p; }

  bool Read(ON_BinaryArchive& archive);
  bool Write(ON_BinaryArchive& archive) const;

  ON_wString m_name;
  ON_Viewport m_vp;
  ON_3dmConstructionPlane m_cplane;
  ON_3dPoint m_target;
  ON_3dmViewPosition m_position;
  int m_display_mode = 1;  // 1 wireframe, 2 shaded, 3 rendered
  bool m_bShowConstructionGrid = true;
  bool m_bShowConstructionAxes = true;
  bool m_bShowWorldAxes = true;
  // Parts of the record not read here, in file order.
  std::vector<ON_3dmRawRecord> m_kept;
  int m_kept_3dm_version = 0;

private:
  bool SameFields(const ON_3dmView& other) const;
  bool ReadFields(ON_BinaryArchive& archive);
  // The record as read (with its CRC) and the values read from it: an
  // unchanged view is written back as it was.
  std::vector<unsigned char> m_verbatim;
  std::shared_ptr<const ON_3dmView> m_as_read;
};
