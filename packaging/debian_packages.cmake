# `cpack -G DEB` in the build folder: one Debian package per install
# component, named as Debian names a library's packages, with dependencies
# that dpkg-shlibdeps computes from the shared objects.
set(BBKCONV_PACKAGE_CONTACT "bbkconv maintainers <bbkconv@localhost>" CACHE STRING
  "Maintainer field of the Debian packages")

set(CPACK_PACKAGE_NAME bbkconv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${BBKCONV_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vehicle black-box file library")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL runtime dev tool)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The package name carries the SONAME's major number, so that two ABIs can be
# installed side by side.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libbbkconv${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "vehicle black-box file library
 bbkconv reads and writes vehicle black-box files: a compact JSON header,
 NUL padding and gzip-compressed BSON streams of status samples, alarms,
 vehicle-bus values and the other record families.
 .
 This package holds the shared library.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libbbkconv-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "vehicle black-box file library - development files
 bbkconv reads and writes vehicle black-box files.
 .
 This package holds the C and C++ headers, the CMake package
 (find_package(bbkconv)) and the pkg-config file.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME bbkconv)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOL_DESCRIPTION
  "vehicle black-box file tool
 bbkconv looks into, checks, exports (GPX, GeoJSON, CSV), writes and merges
 vehicle black-box files.")

include(CPack)
