# Sources of the macro's geometry.
list(APPEND QELVANE_MACRO_SOURCES
  geometry/util.cpp
  geometry/extents.cpp
  geometry/ent_to_pnt_arr.cpp
  geometry/offset.cpp
  geometry/half_clip.cpp
  geometry/profile_shapes.cpp
  geometry/process_profile.cpp
  geometry/path.cpp
  geometry/pln_util.cpp
  geometry/sweep_size.cpp
)
