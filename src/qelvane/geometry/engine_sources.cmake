# Sources of the sweep engine.
list(APPEND QELVANE_MACRO_SOURCES
  geometry/do_extrusion.cpp
  geometry/sweep_path.cpp
  geometry/sweep_stations.cpp
  geometry/sweep_bevels.cpp
  geometry/sweep_frames.cpp
  geometry/twist_enlarge.cpp
  geometry/placed_sections.cpp
  geometry/surface_output.cpp
  geometry/sweep_overlap.cpp
  geometry/verticals.cpp
  geometry/path_heights.cpp
  geometry/sweep_3d.cpp
)
