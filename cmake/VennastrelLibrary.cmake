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

# vennastrel_install_pkg_config(TARGET DESCRIPTION)
#
# Installs TARGET's pkg-config file, vennastrel-NAME.pc (underscores made
# hyphens: vennastrel-cli-generate), so that a build without CMake compiles
# and links with `pkg-config --cflags --libs vennastrel-NAME`:
# - Requires names the files of the project's libraries it links publicly,
#   at this version;
# - Cflags asks for C++20, which the headers need, as the CMake package does;
# - the library's own private link flags (its VENNASTREL_PKG_CONFIG_PRIVATE
#   property: libdl, threads) are in Libs.private, and in Libs too when the
#   library is static: a static library carries no dependencies of its own,
#   so every program that links it needs them;
# - paths are relative to the file's own place, so that the tree may be
#   installed under any prefix (cmake --install --prefix) or moved.
function(vennastrel_install_pkg_config target description)
  get_target_property(short ${target} EXPORT_NAME)
  string(REGEX REPLACE "^vennastrel_" "" short "${short}")
  string(REPLACE "_" "-" pc_name "vennastrel-${short}")
  set(pc_description "${description}")
  get_target_property(type ${target} TYPE)
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  set(requires "")
  foreach(link IN LISTS links)
    if(link MATCHES "^vennastrel::(.+)$")
      string(REGEX REPLACE "^vennastrel_" "" dependency "${CMAKE_MATCH_1}")
      string(REPLACE "_" "-" dependency "vennastrel-${dependency}")
      list(APPEND requires "${dependency} = ${PROJECT_VERSION}")
    endif()
  endforeach()
  list(JOIN requires ", " pc_requires)
  get_target_property(private ${target} VENNASTREL_PKG_CONFIG_PRIVATE)
  if(NOT private)
    set(private "")
  endif()
  list(JOIN private " " pc_libs_private)
  set(pc_libs "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(output ${target} OUTPUT_NAME)
    set(pc_libs "-L\${libdir} -l${output}")
    if(type STREQUAL "STATIC_LIBRARY" AND pc_libs_private)
      string(APPEND pc_libs " ${pc_libs_private}")
    endif()
  endif()
  set(pc_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  if(IS_ABSOLUTE "${pc_dir}")
    set(pc_prefix "${CMAKE_INSTALL_PREFIX}")
  else()
    file(RELATIVE_PATH up "/root/${pc_dir}" "/root")
    string(REGEX REPLACE "/$" "" up "${up}")
    set(pc_prefix "\${pcfiledir}/${up}")
  endif()
  foreach(kind IN ITEMS include lib)
    string(TOUPPER "${kind}" upper)
    set(dir "${CMAKE_INSTALL_${upper}DIR}")
    if(IS_ABSOLUTE "${dir}")
      set(pc_${kind}dir "${dir}")
    else()
      set(pc_${kind}dir "\${prefix}/${dir}")
    endif()
  endforeach()
  configure_file("${PROJECT_SOURCE_DIR}/cmake/vennastrel.pc.in"
    "${PROJECT_BINARY_DIR}/pkgconfig/${pc_name}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/${pc_name}.pc" DESTINATION "${pc_dir}")
endfunction()
