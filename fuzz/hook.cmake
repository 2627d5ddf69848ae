# Adds fuzz/ and tests/robust/ to a build of the whole project that does not list them yet:
#   cmake -S . -B DIR -DCMAKE_PROJECT_Qelvane_INCLUDE=<source>/fuzz/hook.cmake ...
# The directories are added once the top-level list file is done, after every library.
function(qelvane_robust_hook)
  if(NOT TARGET fuzz_targets)
    add_subdirectory(${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz)
  endif()
  if(NOT TARGET random_sessions_tests)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/robust ${CMAKE_BINARY_DIR}/tests/robust)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qelvane_robust_hook)
