# vantrel_module(<name> [SHARED] [DEPS <targets>...])
# Builds every .cpp of the calling folder (and its sub-folders) into one library. SHARED is for
# the libraries that both the program and libquaylet.so use.
# A folder without sources yet becomes an interface library, so dependants link it anyway.
function(vantrel_module name)
  cmake_parse_arguments(M "SHARED" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE vantrel_qt ${M_DEPS})
    return()
  endif()
  if(M_SHARED)
    # Shared by the program and the playback library: one copy of every global in the process.
    # It lies beside the program, which finds it (and it its own dependencies) through $ORIGIN.
    add_library(${name} SHARED ${srcs})
    set_target_properties(${name} PROPERTIES
      OUTPUT_NAME vantrel_${name}
      # No "<name>_EXPORTS" define: the objects compile exactly as the static ones did (cache hits).
      DEFINE_SYMBOL ""
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
      BUILD_RPATH "$ORIGIN"
      INSTALL_RPATH "$ORIGIN")
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  target_link_libraries(${name} PUBLIC vantrel_qt ${M_DEPS})
  target_precompile_headers(${name} REUSE_FROM vantrel_pch)
endfunction()

# vantrel_test(<folder> [DESKTOP] DEPS <targets>...)
# One GoogleTest executable per test folder; every .cpp in it is part of it.
# DESKTOP: its tests open windows, so each test process gets a real X desktop (an Xvfb server with a
# window manager) of its own from CTest's "desktop" resource, which scripts/test provides; without a
# resource file they run on whatever display the environment gives. The others run offscreen.
function(vantrel_test folder)
  cmake_parse_arguments(T "DESKTOP" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE vantrel_test_main ${T_DEPS} GTest::gtest)
  target_precompile_headers(${exe} REUSE_FROM vantrel_test_pch)
  target_compile_definitions(${exe} PRIVATE
    VANTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VANTREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(T_DESKTOP)
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
      PROPERTIES RESOURCE_GROUPS "desktop:1" ENVIRONMENT "VANTREL_TEST_DESKTOP=1" TIMEOUT ${VANTREL_TEST_TIMEOUT})
  else()
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${VANTREL_TEST_TIMEOUT})
  endif()
endfunction()
