# Adds fuzz/ and tests/robust/ to a build of the whole project that does not list them yet:
#   cmake -S . -B DIR -DCMAKE_PROJECT_Qelvane_INCLUDE=<source>/fuzz/hook.cmake ...
# Their list files are included once the top-level list file is done, after every library
# (a deferred call may not add subdirectories, so they are included in the top directory).
function(qelvane_robust_hook)
  if(NOT TARGET fuzz_targets)
    include(${CMAKE_SOURCE_DIR}/fuzz/CMakeLists.txt)
  endif()
  if(NOT TARGET random_sessions_tests)
    include(${CMAKE_SOURCE_DIR}/tests/robust/CMakeLists.txt)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qelvane_robust_hook)
