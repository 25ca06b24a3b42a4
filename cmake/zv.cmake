# zv_add_library(NAME [STATE file...] [DEPS target...] [STATE_DEPS target...])
#
# Builds src/NAME as the static library zv_NAME from every .cpp in the
# folder.  Files named after STATE form a separate small library
# zv_NAME_state: the process-wide module instances that other subsystems
# read, so that they can link to the module without pulling in (or
# cycling through) the whole subsystem.
function(zv_add_library name)
  cmake_parse_arguments(A "" "" "STATE;DEPS;STATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(state_srcs "")
  foreach(f ${A_STATE})
    list(APPEND state_srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  if(state_srcs)
    list(REMOVE_ITEM srcs ${state_srcs})
    add_library(zv_${name}_state STATIC ${state_srcs})
    target_include_directories(zv_${name}_state PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(zv_${name}_state PUBLIC zv_support ${A_STATE_DEPS})
  endif()
  if(NOT srcs)
    add_library(zv_${name} INTERFACE)
    target_include_directories(zv_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(zv_${name} INTERFACE ${A_DEPS})
    if(state_srcs)
      target_link_libraries(zv_${name} INTERFACE zv_${name}_state)
    endif()
    return()
  endif()
  add_library(zv_${name} STATIC ${srcs})
  target_include_directories(zv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(zv_${name} PUBLIC ${A_DEPS})
  if(state_srcs)
    target_link_libraries(zv_${name} PUBLIC zv_${name}_state)
  endif()
endfunction()

# zv_add_test(NAME DEPS target...): every *.cpp in the current tests/
# folder becomes its own GoogleTest executable NAME_<file stem>, registered
# with CTest, so that one file being edited never blocks the others.
# The tests share one FFT wisdom cache in the build folder: the engines
# they start through zelvo-decode plan each transform once per build, and
# never read or write the cache of the user running them.
function(zv_add_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(src ${srcs})
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${name}_${stem})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE
      ZV_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}"
      ZV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 900 ENVIRONMENT "XDG_CACHE_HOME=${PROJECT_BINARY_DIR}/test-cache")
  endforeach()
endfunction()
