# vennastrel_add_library(NAME [INTERFACE] BASE_DIR DIR [HEADERS HEADER...] [SOURCES SOURCE...])
#
# A library of the project:
# - its public headers are a file set with DIR as its base, so that the build
#   and the installed tree (include/ with the same layout) find them alike;
# - its users get C++20, its own sources the project's warnings;
# - its target is vennastrel_NAME, so that it cannot clash with a target of a
#   project that includes this tree, and vennastrel::NAME names it both here
#   and in the installed package, so that such a project links the same names
#   as one that finds the installed package;
# - on disk it is libvennastrel_NAME (the project's name leads, so that a
#   shared library beside others in lib/ names its maker), versioned with the
#   project: the SONAME changes with the minor version, as the package's
#   compatibility does while the major version is 0. Installed shared, it
#   finds the project's other libraries beside itself: a program's RUNPATH
#   serves only the libraries the program itself needs.
function(vennastrel_add_library short_name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INTERFACE" "BASE_DIR" "HEADERS;SOURCES")
  set(name ${short_name})
  if(NOT name MATCHES "^vennastrel_")
    set(name vennastrel_${short_name})
  endif()
  if(arg_INTERFACE)
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  else()
    add_library(${name} ${arg_SOURCES})
    set(scope PUBLIC)
    target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:vennastrel_warnings>)
    # A section a function, so that a program linked with --gc-sections keeps
    # only what it calls of the library: a test executable carries the
    # harness's run and reports, not every feature of the parser under it.
    target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name}
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
      INSTALL_RPATH "$ORIGIN")
  endif()
  if(arg_HEADERS)
    target_sources(${name} ${scope} FILE_SET HEADERS BASE_DIRS ${arg_BASE_DIR} FILES ${arg_HEADERS})
  endif()
  target_compile_features(${name} ${scope} cxx_std_20)
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${short_name})
  add_library(vennastrel::${short_name} ALIAS ${name})
  set_property(GLOBAL APPEND PROPERTY VENNASTREL_LIBRARIES ${name})
endfunction()
