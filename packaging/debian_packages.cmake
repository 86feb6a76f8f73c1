# `cpack -G DEB` in the build folder: one Debian package per install
# component, named as Debian names a library's packages, with dependencies
# that dpkg-shlibdeps computes from the shared objects.
set(BBKCONV_PACKAGE_CONTACT "bbkconv maintainers <bbkconv@localhost>" CACHE STRING
  "Maintainer field of the Debian packages")

set(CPACK_PACKAGE_NAME bbkconv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${BBKCONV_PACKAGE_CONTACT})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL runtime dev tool)
if(BBKCONV_PYTHON_BUILT)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The runtime package's shlibs file tells dpkg-shlibdeps of other packages
# which package provides libbbkconv.so.1, and from which version.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# CPack installs without the Release install's stripping; it strips itself.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(CPACK_STRIP_FILES ON)
endif()

# The package name carries the SONAME's major number, so that two ABIs can be
# installed side by side.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libbbkconv${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "vehicle black-box file library
bbkconv reads and writes vehicle black-box files: a compact JSON header,
NUL padding and gzip-compressed BSON streams of status samples, alarms,
vehicle-bus values and the other record families.

This package holds the shared library.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libbbkconv-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION
  "vehicle black-box file library - development files
bbkconv reads and writes vehicle black-box files.

This package holds the C and C++ headers, the CMake package
(find_package(bbkconv)) and the pkg-config file.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME bbkconv)
# The tool needs the library of the runtime package built beside it, which
# dpkg-shlibdeps finds in that package's staging folder; the dependency on
# the package is stated here. The first line of each description is the
# synopsis Debian shows.
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  "${CMAKE_BINARY_DIR}/_CPack_Packages/${CMAKE_SYSTEM_NAME}/DEB/${CPACK_PACKAGE_FILE_NAME}/runtime${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS
  "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME} (>= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOL_DESCRIPTION
  "vehicle black-box file tool
bbkconv looks into, checks, exports (GPX, GeoJSON, CSV), writes and merges
vehicle black-box files.")

# The extension module is built for one Python version, the one found.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-bbkconv)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
  "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME} (>= ${PROJECT_VERSION}), python3 (>= ${BBKCONV_PYTHON_VERSION}), python3 (<< ${BBKCONV_PYTHON_NEXT_VERSION}), python3-numpy, python3-pandas")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
  "vehicle black-box files as pandas DataFrames
The Python package bbkconv opens vehicle black-box files and hands out
their records, trips, stops and day summaries as pandas DataFrames, and
writes files from DataFrames.")

include(CPack)
